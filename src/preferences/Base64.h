#pragma once
#include <optional>
#include <string>
#include <string_view>

// Base64 with the standard alphabet and "=" padding, on one line.
std::string EncodeBase64(std::string_view bytes);

// Reads what EncodeBase64 writes; ASCII white space (line breaks) is skipped. Nothing when
// the text is not well-formed Base64: a character outside the alphabet, a length that is
// not a multiple of four, or padding anywhere but at the end.
std::optional<std::string> DecodeBase64(std::string_view text);
