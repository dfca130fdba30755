#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The name under which the system's converter knows the encoding that a file calls by
// encoding; nothing when it knows no such encoding. Letter case and the hyphens, underscores
// and spaces between the parts of a name do not matter, and the common labels of the web and
// codec names of scripting languages are known ("latin-1", "iso8859_15", "mac_roman", "x-cp1252").
std::optional<std::string> converterEncodingName(std::string_view encoding);

// Text in the named encoding (any name converterEncodingName() knows) as UTF-8. Nothing when
// the name is unknown, the text is not valid in that encoding, or the UTF-8 text would be
// longer than maxBytes: a decoded text may be longer than its bytes, so the limit holds for
// the result.
std::optional<std::string> convertToUtf8(std::string_view text, std::string_view encoding, std::size_t maxBytes);

// Whether the name stands for UTF-8 or for plain ASCII, which UTF-8 text needs no conversion
// for. Spelled as converterEncodingName() takes it.
bool isUtf8EncodingName(std::string_view encoding);

// Whether the name stands for an encoding of 16- or 32-bit units (UTF-16, UTF-32, UCS-2,
// UCS-4 in any byte order), in which no character is a single byte. Spelled as
// converterEncodingName() takes it.
bool isWideEncodingName(std::string_view encoding);

} // namespace fw
