#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// Text in the named encoding (a name the system's converter knows, such as "UTF-16LE",
// "windows-1252" or "ISO-8859-15") as UTF-8. Nothing when the name is unknown, the text is not
// valid in that encoding, or the UTF-8 text would be longer than maxBytes: a decoded text may
// be longer than its bytes, so the limit holds for the result.
std::optional<std::string> convertToUtf8(std::string_view text, std::string_view encoding, std::size_t maxBytes);

// Whether the name stands for UTF-8 or for plain ASCII, which UTF-8 text needs no conversion
// for. Letter case and the hyphen do not matter.
bool isUtf8EncodingName(std::string_view encoding);

} // namespace fw
