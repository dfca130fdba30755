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

// Whether the name stands for an encoding of 16- or 32-bit units (UTF-16, UTF-32, UCS-2,
// UCS-4 in any byte order), in which no character is a single byte.
bool isWideEncodingName(std::string_view encoding);

} // namespace fw
