#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text and number conversions on UTF-8 std::string. Operations that speak of characters count
// code points; a byte that is not part of a well-formed UTF-8 sequence counts as one character.
// Character positions start at 1.
namespace fw {

// The platform line end.
inline constexpr char EndOfLine[] = "\n";

// The default number text of a double: 15 significant digits, as "%.15g" gives them, so a
// number typed with up to 15 digits reads back exactly and sums show without binary noise
// (0.1 + 0.2 gives "0.3"). val() reads every finite value's text back to a finite value.
// NaN and the infinities give "NaN", "Infinity" and "-Infinity", which val() reads as 0.
std::string strDouble(double value);
// The shortest text that val() reads back to exactly the same float.
std::string strSingle(float value);
std::string strInt32(std::int32_t value);

// Reads a number from the start of the text: blanks and tabs skipped, an optional sign, then
// digits with an optional fraction and exponent, or "&h", "&o" or "&b" followed by hexadecimal,
// octal or binary digits. Reading stops at the first character that does not fit. No number,
// and a number too large or too small for a double, give 0; the result is never NaN or infinite.
// The locale plays no part.
double val(std::string_view text);
// A text that is one number as val() reads it, with nothing but blanks and tabs around it;
// an empty or blank text is 0. Nothing for a text with anything else in it, and for a number
// too large or too small for a double, which val() reads as 0.
std::optional<double> valWhole(std::string_view text);

// Formats with a pattern such as "##\m", "###" or "####.#": "#" before the point stands for the
// whole part (no leading zeros, but at least "0"), each "#" after the point for one decimal,
// rounded half away from zero, trailing zero decimals dropped; "\" quotes the next character and
// any other character is copied. An empty pattern gives strDouble(). NaN and infinities give 0.
std::string format(double value, std::string_view pattern);

// Drops the fraction toward zero and saturates at the 32-bit limits; NaN gives 0.
std::int32_t cvtReal64ToSInt32(double value);

// Parts in order, empty ones included; an empty text gives one empty part. An empty separator
// gives the whole text as the one part.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(std::vector<std::string> const& parts, std::string_view separator);

// Every occurrence, left to right; an empty find leaves the text as it is.
std::string replaceAll(std::string_view text, std::string_view find, std::string_view replacement);
// Each CR LF, CR and LF becomes the replacement.
std::string replaceLineEndings(std::string_view text, std::string_view replacement);

// Character position of the first occurrence of find at or after the character position start,
// 0 when absent. An empty find is found at start.
std::ptrdiff_t inStr(std::string_view text, std::string_view find, std::ptrdiff_t start = 1);

// White space is ASCII: space, tab, CR, LF, VT and FF. Comparison elsewhere is plain ==, exact
// and case-sensitive.
bool isWhiteSpace(char c);
std::string trim(std::string_view text);
std::string ltrim(std::string_view text);
std::string rtrim(std::string_view text);

// ASCII letters only: the program compares section and key names, which are ASCII.
std::string ucase(std::string_view text);
std::string lcase(std::string_view text);

std::ptrdiff_t len(std::string_view text);
// Whether every byte belongs to a well-formed UTF-8 sequence.
bool isValidUtf8(std::string_view text);
std::string left(std::string_view text, std::ptrdiff_t count);
std::string right(std::string_view text, std::ptrdiff_t count);
// From the character position start (positions before 1 count as 1); a negative length means
// up to the end.
std::string mid(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t length = -1);

// The character with the given code point; an invalid code point gives U+FFFD.
std::string chr(std::uint32_t codePoint);

// "True" or "False": the text of a Boolean, "TRUE" in upper case exactly when true.
std::string boolText(bool value);

} // namespace fw
