/*
 * Text and number helpers over UTF-8 bytes. The character-based functions (len, left, right, mid,
 * inStr, isValidUtf8) all step through text with charSize(), so a malformed byte is one character
 * everywhere and their positions agree. val() picks a radix reader or readDecimal(), which tries
 * the exact short-decimal path before std::from_chars; valWhole() checks the shape of the whole
 * text before handing it to val(). strDouble() tries writeHundredths() before the 15-digit general
 * form, and format() rounds on its own and writes fixed notation.
 */
#include "framework/text/Convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace fw {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Bytes taken by the character at i: a well-formed UTF-8 sequence, or else one byte.
std::size_t charSize(std::string_view text, std::size_t i)
{
    auto const lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return 1;
    std::size_t extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads C0 and C1 can only start overlong two-byte forms, and F5 to FF start no valid
    // sequence, so they take the one-byte case below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text, such as a lone E2 as the last byte, counts as one
    // byte.
    if (text.size() - i <= extra)
        return 1;
    // Only the second byte has a lead-specific range; later bytes need only be continuations. For
    // example E0 80 80 stops here because 80 is below A0, and the E0 counts as one character.
    auto const second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high)
        return 1;
    for (std::size_t k = 2; k <= extra; ++k) {
        if (!isContinuation(static_cast<unsigned char>(text[i + k])))
            return 1;
    }
    return extra + 1;
}

// Byte offset of the character position (counted from 0); the text's size when it runs out.
std::size_t byteOffset(std::string_view text, std::ptrdiff_t characters)
{
    // A zero or negative count returns 0. Each step adds one character as charSize() sees it, so a
    // malformed byte advances by one.
    std::size_t i = 0;
    for (; characters > 0 && i < text.size(); --characters)
        i += charSize(text, i);
    return i;
}

template<typename T>
std::string numberText(T value)
{
    // to_chars would write "nan" or "inf"; these return the spellings that strDouble() documents
    // instead.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back to the same value,
    // which strSingle() relies on.
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // 99 exceeds every radix in use, so any non-digit ends the loops that compare against the
    // radix.
    return 99;
}

// Digits of the radix from the start of the text; a value beyond 64 bits reads as 0, as a
// decimal beyond the range of a double does.
double readRadix(std::string_view text, int radix)
{
    std::uint64_t value = 0;
    // The check before multiplying and the one before adding keep value within 64 bits. For radix
    // 16 the limit is 2^60 - 1, so sixteen F digits still give 2^64 - 1, while a seventeenth
    // significant hex digit reads as 0.
    std::uint64_t const limit = std::numeric_limits<std::uint64_t>::max() / static_cast<unsigned>(radix);
    for (char c : text) {
        int const digit = digitValue(c);
        if (digit >= radix)
            break;
        if (value > limit)
            return 0;
        value *= static_cast<unsigned>(radix);
        if (value > std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(digit))
            return 0;
        value += static_cast<unsigned>(digit);
    }
    return static_cast<double>(value);
}

// Digits with an optional fraction, at most 15 significant digits and no exponent: the
// digits as a whole number and the power of ten are both exact doubles, so one division gives
// the correctly rounded value. Amounts in documents are nearly always such texts, and the
// library's general reader costs several times more.
bool readShortDecimal(std::string_view text, double& value)
{
    std::uint64_t digits = 0;
    int significant = 0;
    int decimals = 0;
    bool afterPoint = false;
    for (char c : text) {
        if (c == '.') {
            afterPoint = true;
            continue;
        }
        if (!isDigit(c))
            return false;
        // Leading zeros are not significant, so "0.000123" counts three significant digits while
        // decimals reaches six.
        if (significant > 0 || c != '0')
            ++significant;
        if (significant > 15)
            return false;
        // With at most 15 significant digits, digits stays below 10^15, which a double holds
        // exactly.
        digits = digits * 10 + static_cast<unsigned>(c - '0');
        if (afterPoint)
            ++decimals;
    }
    // 10^22 is the largest power of ten a double holds exactly, so texts with more decimals go to
    // the general reader.
    if (decimals > 22)
        return false;
    static constexpr double powers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    // Example: "12.34" gives 1234 / 1e2. Both operands are exact, so the division rounds once, to
    // the nearest double.
    value = static_cast<double>(digits) / powers[decimals];
    return true;
}

double readDecimal(std::string_view text)
{
    std::size_t i = 0;
    std::size_t const n = text.size();
    std::size_t digits = 0;
    // This pass only measures how far the number reaches. digits counts both sides of the point,
    // so ".5" and "5." are numbers while "." is not.
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // An exponent is taken only when a digit follows its optional sign; in "2e" or "2e+x" the
    // number ends before the e.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // Texts with an exponent or too many digits are refused by the short path and go to
    // from_chars.
    if (double fast; readShortDecimal(text.substr(0, i), fast))
        return fast;
    double value = 0;
    auto const result = std::from_chars(text.data(), text.data() + i, value, std::chars_format::general);
    // Both an out-of-range report and a non-finite result read as 0, so val() never returns NaN or
    // infinity.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

} // namespace

namespace {

// Amounts are nearly always whole or in hundredths. Such a value is within a rounding error
// of n / 100 for a whole n of at most 15 digits, so its 15-digit text is exactly that decimal,
// written here without the general formatter's cost.
bool writeHundredths(double value, std::string& text)
{
    // The negated test also rejects NaN. Below 1e13 the hundredths stay under 1e15, within the 15
    // digits strDouble() writes.
    if (!(std::fabs(value) < 1e13))
        return false;
    double const scaled = value * 100;
    double const whole = std::nearbyint(scaled);
    // Only values whose scaled product is already whole pass. Negative zero goes to the general
    // path, which writes "-0".
    if (scaled != whole || (value == 0 && std::signbit(value)))
        return false;
    auto hundredths = static_cast<std::int64_t>(whole);
    bool const negative = hundredths < 0;
    if (negative)
        hundredths = -hundredths;
    char buffer[32];
    // Example: 1234.5 scales to 123450, giving whole part 1234 and fraction 50, written as ".5"
    // with the last zero dropped; -2.25 gives hundredths 225 and the text "-2.25".
    char* end = std::to_chars(buffer, buffer + sizeof buffer, hundredths / 100).ptr;
    int const fraction = static_cast<int>(hundredths % 100);
    if (fraction != 0) {
        *end++ = '.';
        *end++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            *end++ = static_cast<char>('0' + fraction % 10);
    }
    text.clear();
    if (negative)
        text += '-';
    text.append(buffer, end);
    return true;
}

} // namespace

std::string strDouble(double value)
{
    if (!std::isfinite(value))
        return numberText(value);
    if (std::string text; writeHundredths(value, text))
        return text;
    char buffer[64];
    // This matches printf's "%.15g": 15 significant digits with trailing zeros removed.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    // Just below the largest double, 15 digits round up past it and would read back as
    // nothing; there the shortest exact text is written instead.
    if (std::fabs(value) > 1.7976931348623e308)
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string strSingle(float value) { return numberText(value); }

std::string strInt32(std::int32_t value)
{
    char buffer[16];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double val(std::string_view text)
{
    std::size_t i = 0;
    // Only blanks and tabs are skipped, so a leading newline ends the reading and gives 0.
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    text.remove_prefix(i);
    double value = 0;
    // A "&" not followed by h, o or b reads as 0. Radix digits end at the first character outside
    // the radix.
    if (text.size() >= 2 && text[0] == '&') {
        switch (text[1]) {
        case 'h': case 'H': value = readRadix(text.substr(2), 16); break;
        case 'o': case 'O': value = readRadix(text.substr(2), 8); break;
        case 'b': case 'B': value = readRadix(text.substr(2), 2); break;
        default: break;
        }
    } else {
        value = readDecimal(text);
    }
    // "-0" is what strDouble() writes for negative zero; a text without a number is plain 0.
    bool const readDigits = !text.empty() && (isDigit(text[0]) || (text.size() > 1 && text[0] == '.' && isDigit(text[1])));
    // Radix texts never count as digits here, so "-&h0" returns +0, as "-x" does.
    if (value == 0 && !readDigits)
        return 0;
    return negative ? -value : value;
}

std::optional<double> valWhole(std::string_view text)
{
    auto const blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return 0.0;
    std::size_t i = 0;
    std::size_t const n = text.size();
    if (text[i] == '+' || text[i] == '-')
        ++i;
    std::size_t digits = 0;
    bool nonZero = false;
    // The radix prefix is looked for after the sign, as val() reads it. Any other letter after "&"
    // makes the text no number.
    if (n - i >= 2 && text[i] == '&') {
        int radix = 0;
        switch (text[i + 1]) {
        case 'h': case 'H': radix = 16; break;
        case 'o': case 'O': radix = 8; break;
        case 'b': case 'B': radix = 2; break;
        default: return std::nullopt;
        }
        for (i += 2; i < n && digitValue(text[i]) < radix; ++i, ++digits)
            nonZero = nonZero || text[i] != '0';
    } else {
        for (; i < n && isDigit(text[i]); ++i, ++digits)
            nonZero = nonZero || text[i] != '0';
        if (i < n && text[i] == '.')
            for (++i; i < n && isDigit(text[i]); ++i, ++digits)
                nonZero = nonZero || text[i] != '0';
        // Unlike in val(), a dangling exponent such as "1e" or "1e+" rejects the whole text rather
        // than ending the number early.
        if (digits > 0 && i < n && (text[i] == 'e' || text[i] == 'E')) {
            ++i;
            if (i < n && (text[i] == '+' || text[i] == '-'))
                ++i;
            if (i == n || !isDigit(text[i]))
                return std::nullopt;
            while (i < n && isDigit(text[i]))
                ++i;
        }
    }
    // A stop before the end means trailing characters, as in "12ab" or "1.2.3". No digits covers
    // "+", "." and "&h".
    if (digits == 0 || i != n)
        return std::nullopt;
    double const value = val(text);
    // val() gives 0 for both overflow and underflow, so a zero from digits that were not all zero
    // marks an out-of-range number, such as "1e999" or "1e-999".
    if (value == 0 && nonZero)
        return std::nullopt;
    return value;
}

std::string format(double value, std::string_view pattern)
{
    if (pattern.empty())
        return strDouble(value);
    if (!std::isfinite(value))
        value = 0;

    std::string prefix;
    std::string suffix;
    bool inNumber = false;
    bool afterPoint = false;
    int decimals = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char const c = pattern[i];
        // Only the first "." is a placeholder; a later one is a literal. Once any placeholder has
        // been seen, every later literal goes to the suffix.
        if (c == '#' || (c == '.' && !afterPoint)) {
            inNumber = true;
            if (c == '.')
                afterPoint = true;
            else if (afterPoint)
                ++decimals;
            continue;
        }
        std::string& literal = inNumber ? suffix : prefix;
        // A backslash at the very end has nothing to quote and is dropped.
        if (c == '\\') {
            if (++i < pattern.size())
                literal += pattern[i];
        } else {
            literal += c;
        }
    }
    decimals = std::min(decimals, 15);

    // Above 2^53 every double is a whole number and has no decimals to round.
    if (std::fabs(value) < 9007199254740992.0) {
        double const scale = std::pow(10.0, decimals);
        // std::round rounds half away from zero, so format(2.5, "#") gives "3". Example:
        // format(3.14159, "#.##") rounds 314.159 to 314, divides by 100 to get 3.14, and writes
        // "3.14".
        value = std::round(value * scale) / scale;
    } else {
        // Such values are already whole, so no fraction digits are printed.
        decimals = 0;
    }
    char buffer[400]; // The largest double has 309 whole digits.
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string number(buffer, result.ptr);
    // Zeros are trimmed only when a point was written; with no decimals, "100" must keep its
    // zeros.
    if (decimals > 0) {
        while (number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
    }
    // A small negative such as -0.004 with "#.##" rounds to negative zero, which prints "-0" and
    // is shown as "0".
    if (number == "-0")
        number.erase(0, 1);
    return prefix + number + suffix;
}

std::int32_t cvtReal64ToSInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // The bounds are checked before the cast because converting an out-of-range double to int32 is
    // undefined.
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        // Example: split("a,,b", ",") gives "a", "" and "b". The part after the last separator is
        // always added, so "a," gives "a" and "".
        std::size_t const found = text.find(separator, start);
        if (found == std::string_view::npos)
            break;
        parts.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string join(std::vector<std::string> const& parts, std::string_view separator)
{
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += separator;
        result += parts[i];
    }
    return result;
}

std::string replaceAll(std::string_view text, std::string_view find, std::string_view replacement)
{
    if (find.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (;;) {
        // The search resumes after each match, so matches never overlap and replacements are not
        // searched again: replaceAll("aaa", "aa", "b") gives "ba".
        std::size_t const found = text.find(find, start);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(start, found - start));
        result.append(replacement);
        start = found + find.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string replaceLineEndings(std::string_view text, std::string_view replacement)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        if (c == '\r') {
            // A CR followed by LF is consumed as one line end, so "a\r\nb" receives one
            // replacement.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result.append(replacement);
        } else if (c == '\n') {
            result.append(replacement);
        } else {
            result += c;
        }
    }
    return result;
}

std::ptrdiff_t inStr(std::string_view text, std::string_view find, std::ptrdiff_t start)
{
    if (start < 1)
        start = 1;
    // Positions start at 1, so start - 1 characters are skipped to reach the first byte searched.
    std::size_t const from = byteOffset(text, start - 1);
    // from equals the size both when start is one past the last character, where an empty find
    // still matches, and when start lies further out, which len() detects. For "ab", start 3 finds
    // "" at 3, while start 4 returns 0.
    if (from == text.size() && len(text) < start - 1)
        return 0;
    std::size_t const found = text.find(find, from);
    if (found == std::string_view::npos)
        return 0;
    std::ptrdiff_t position = start;
    // The byte offset of the match is turned back into a character position by counting characters
    // from the start. In "héllo", where é is two bytes, "l" is found at byte 3 and reported as
    // position 3.
    for (std::size_t i = from; i < found; i += charSize(text, i))
        ++position;
    return position;
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string trim(std::string_view text) { return rtrim(ltrim(text)); }

std::string ltrim(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    return std::string(text.substr(i));
}

std::string rtrim(std::string_view text)
{
    std::size_t n = text.size();
    while (n > 0 && isWhiteSpace(text[n - 1]))
        --n;
    return std::string(text.substr(0, n));
}

std::string ucase(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        // Bytes of multi-byte UTF-8 characters are all 0x80 or above and never fall in this range,
        // so they pass through unchanged.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string lcase(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::ptrdiff_t len(std::string_view text)
{
    std::ptrdiff_t count = 0;
    // Each charSize() step counts one character, so C3 A9 counts once and a stray FF byte also
    // counts once.
    for (std::size_t i = 0; i < text.size(); i += charSize(text, i))
        ++count;
    return count;
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80)
            continue;
        // For a non-ASCII byte, a size of 1 means it does not start a complete, well-formed
        // sequence.
        std::size_t const size = charSize(text, i);
        if (size == 1)
            return false;
        i += size - 1;
    }
    return true;
}

std::string left(std::string_view text, std::ptrdiff_t count)
{
    // A zero or negative count makes byteOffset() return 0, which gives an empty string.
    return std::string(text.substr(0, byteOffset(text, count)));
}

std::string right(std::string_view text, std::ptrdiff_t count)
{
    if (count <= 0)
        return {};
    std::ptrdiff_t const total = len(text);
    // Counting the characters first lets the cut be found from the front: right("héllo", 2) skips
    // 3 characters to byte 4 and returns "lo".
    if (count >= total)
        return std::string(text);
    return std::string(text.substr(byteOffset(text, total - count)));
}

std::string mid(std::string_view text, std::ptrdiff_t start, std::ptrdiff_t length)
{
    if (start < 1)
        start = 1;
    text.remove_prefix(byteOffset(text, start - 1));
    if (length < 0)
        return std::string(text);
    // byteOffset() stops at the end, so a length past the end returns the rest of the text.
    return std::string(text.substr(0, byteOffset(text, length)));
}

std::string chr(std::uint32_t codePoint)
{
    // Surrogates and values above U+10FFFF cannot be encoded in UTF-8, so they become U+FFFD,
    // which then takes the three-byte branch.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    std::string result;
    if (codePoint < 0x80) {
        result += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // Example: U+00E9 gives C0 | 3 = C3 followed by 80 | 29 = A9.
        result += static_cast<char>(0xC0 | (codePoint >> 6));
        result += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        result += static_cast<char>(0xE0 | (codePoint >> 12));
        result += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        result += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        result += static_cast<char>(0xF0 | (codePoint >> 18));
        result += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        result += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        result += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return result;
}

std::string boolText(bool value) { return value ? "True" : "False"; }

} // namespace fw
