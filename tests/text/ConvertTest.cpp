/*
 * Checks the text helpers against fixed cases and seeded random inputs. It covers number text at
 * fifteen significant digits, reading numbers with val and valWhole, pattern formatting, the
 * saturating conversion to a 32-bit integer, split, join and replace, code point counting over
 * UTF-8, trimming, letter case and chr. Each random loop uses a fixed seed, so a failure repeats
 * on every run, and it reports the offending input with the assertion. The locale test changes the
 * process-wide locale and may set LOCPATH, so nothing else in the process may use the locale while
 * it runs.
 */
#include "framework/text/Convert.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

using namespace std::string_literals;

namespace {

template<typename T>
bool sameBits(T a, T b)
{
    // Equal values with the same sign bit, so -0 and +0 count as different, which == alone cannot
    // tell. Two NaNs never match, because a == b is false for them.
    return std::signbit(a) == std::signbit(b) && a == b;
}

} // namespace

TEST(NumberText, DoubleTextHasFifteenSignificantDigits)
{
    struct Case {
        double value;
        std::string_view text;
    };
    // 1e15 has sixteen digits as a whole number, so it takes the exponent form. 9007199254740993
    // cannot be held exactly and is stored as 9007199254740992, whose first fifteen digits give
    // 9.00719925474099e+15.
    Case const cases[] = {
        { 0, "0" },
        { -0.0, "-0" },
        { 1.5, "1.5" },
        { 100, "100" },
        { -2.25, "-2.25" },
        { 0.1 + 0.2, "0.3" }, // sums show without binary noise
        { 1.0 / 3.0, "0.333333333333333" },
        { 123456789012345.0, "123456789012345" },
        { 1e15, "1e+15" },
        { 1e-5, "1e-05" },
        { 9007199254740993.0, "9.00719925474099e+15" },
    };
    // SCOPED_TRACE names the expected text, so a failure shows which case it was.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fw::strDouble(c.value), c.text);
    }
}

// The text is exactly what "%.15g" gives, for whole amounts, hundredths and anything else.
TEST(NumberText, DoubleTextIsWhatPrintfGives)
{
    std::mt19937_64 random(99);
    auto printf15 = [](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", v);
        return std::string(buffer);
    };
    // The hand-picked values include amounts near 1e13, where the fifteenth digit is the last
    // cent. They also include decimals such as 2.675 and 1.005, which a double holds only
    // approximately, and the smallest subnormal, 5e-324.
    std::vector<double> values = { 0.29, 0.1 + 0.2, 1e13, 9999999999999.99, -9999999999999.99, 1e13 - 0.01, 0.01,
        -0.01, 0.05, 100.25, 123.4, -7, 1e-300, 5e-324, 0.125, 2.675, 1.005 };
    for (int i = 0; i < 20000; ++i) {
        // random() % 2000000000001 gives 0 to 2e12, so the cents run from -1e12 to +1e12. That
        // gives amounts up to ten billion with two decimals, and up to 1e13 once multiplied by
        // 1000.
        auto const cents = static_cast<std::int64_t>(random() % 2000000000001) - 1000000000000;
        values.push_back(static_cast<double>(cents) / 100);
        values.push_back(static_cast<double>(cents) / 100 * 1000);
        // Random bits read as a double reach every exponent. NaN and infinity are left out because
        // they have texts of their own.
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            values.push_back(v);
    }
    // ASSERT stops at the first mismatch, and hexfloat shows the exact bits of the value that
    // failed.
    for (double v : values)
        ASSERT_EQ(fw::strDouble(v), printf15(v)) << std::hexfloat << v;
}

TEST(NumberText, AmountsOfUpToFifteenDigitsReadBackExactly)
{
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        // A typed amount: up to 15 digits with the point anywhere.
        int const digits = 1 + static_cast<int>(random() % 15);
        std::string typed;
        for (int d = 0; d < digits; ++d)
            typed += static_cast<char>('0' + random() % 10);
        // The point may land at either end, which gives forms such as ".123" or "123.".
        typed.insert(random() % (typed.size() + 1), ".");
        if (random() % 2)
            typed.insert(0, "-");
        double const value = fw::val(typed);
        double exact = 0;
        // from_chars reads without the locale and rounds correctly, so it gives the reference
        // double.
        std::from_chars(typed.data(), typed.data() + typed.size(), exact);
        ASSERT_TRUE(sameBits(value, exact)) << typed; // the nearest double, as the library reads it
        // Writing the value and reading it back must give the same bits, because fifteen digits
        // are enough for any decimal of up to fifteen significant digits.
        ASSERT_TRUE(sameBits(fw::val(fw::strDouble(value)), value)) << typed << " " << fw::strDouble(value);
    }
}

// Whatever finite value is written reads back as a finite value that writes the same text,
// so saving a document again never changes it, up to the largest doubles.
TEST(NumberText, EveryFiniteDoubleTextIsStable)
{
    // At fifteen digits DBL_MAX prints as a text that lies above DBL_MAX. The loop needs val to
    // still read a finite, nonzero value from it.
    double const values[] = { DBL_MAX, -DBL_MAX, std::nextafter(DBL_MAX, 0.0), 1.7976931348623e308,
        1.79769313486231e308, DBL_MIN, 5e-324, -5e-324, 1e308 };
    for (double v : values) {
        std::string const text = fw::strDouble(v);
        SCOPED_TRACE(text);
        double const back = fw::val(text);
        EXPECT_TRUE(std::isfinite(back));
        // No listed value is zero, so a zero here means the text was refused, which is how val
        // answers out-of-range text.
        EXPECT_NE(back, 0.0);
        EXPECT_EQ(fw::strDouble(back), text);
    }
    // The text of the largest double must read back as that same double, not as an overflow.
    EXPECT_EQ(fw::val(fw::strDouble(DBL_MAX)), DBL_MAX);
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Only the text has to be stable here, because the value read back may differ from v in
        // its last bits.
        if (!std::isfinite(v))
            continue;
        std::string const text = fw::strDouble(v);
        double const back = fw::val(text);
        ASSERT_TRUE(std::isfinite(back)) << text;
        ASSERT_EQ(fw::strDouble(back), text);
    }
}

TEST(NumberText, ShortestPlainTexts)
{
    // A float gets its own shortest text, not the fifteen-digit text of the float widened to
    // double.
    EXPECT_EQ(fw::strSingle(0.1f), "0.1");
    EXPECT_EQ(fw::strInt32(0), "0");
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    EXPECT_EQ(fw::strInt32(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(fw::strInt32(2147483647), "2147483647");
}

TEST(NumberText, SingleReadsBackExactly)
{
    // 16777217 is not a float and is stored as 16777216. 1e-45f is the smallest subnormal float.
    float const values[] = { 0.1f, 1.0f / 3.0f, FLT_MAX, FLT_MIN, 1e-45f, -7.25f, 16777217.0f };
    for (float v : values) {
        std::string const text = fw::strSingle(v);
        SCOPED_TRACE(text);
        // The double that val reads must narrow back to exactly the float that was written.
        EXPECT_EQ(static_cast<float>(fw::val(text)), v);
    }
}

TEST(NumberText, NotANumberAndInfinityPrintButNeverReadBack)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(fw::strDouble(inf), "Infinity");
    EXPECT_EQ(fw::strDouble(-inf), "-Infinity");
    EXPECT_EQ(fw::strDouble(nan), "NaN");
    // NaN prints without a sign even when its sign bit is set.
    EXPECT_EQ(fw::strDouble(-nan), "NaN");
    EXPECT_EQ(fw::strSingle(std::numeric_limits<float>::infinity()), "Infinity");
    // None of these texts is read as a number: each gives 0, so a saved infinity or NaN does not
    // come back.
    for (auto text : { "Infinity", "-Infinity", "NaN", "inf", "nan", "-nan" })
        EXPECT_EQ(fw::val(text), 0.0) << text;
}

TEST(Val, ReadsTheLeadingNumber)
{
    struct Case {
        std::string_view text;
        double value;
    };
    // Traced cases: "&h1G" stops at G and gives 1, "&o8" gives 0 since 8 is not an octal digit,
    // and "&b102" reads binary 10, which is 2. The sign goes before the prefix, so "-&h10" is -16.
    // Sixteen F digits fit in 64 bits, while seventeen hex digits do not and give 0.
    Case const cases[] = {
        { "", 0 },
        { "abc", 0 },
        { "12", 12 },
        { "  \t 12.5", 12.5 },
        { "+7", 7 },
        { "-7.5e2", -750 },
        { "1E3", 1000 },
        { "2e-3", 0.002 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1.5h", 1.5 },
        { "12abc", 12 },
        { "1,5", 1 },          // No locale: the comma ends the number.
        { "3e", 3 },           // An exponent without digits is not part of the number.
        { "3e+", 3 },
        { "1 2", 1 },
        { "\n5", 0 },          // Only blanks and tabs are skipped.
        { "- 5", 0 },
        { "--5", 0 },
        { ".", 0 },
        { "-", 0 },
        { "&h", 0 },
        { "&hFF", 255 },
        { "&hff", 255 },
        { "&HfF80", 65408 },
        { "&h1G", 1 },
        { "-&h10", -16 },
        { "&o17", 15 },
        { "&o8", 0 },
        { "&b1011", 11 },
        { "&b102", 2 },
        { "&x12", 0 },
        { "&hFFFFFFFFFFFFFFFF", 18446744073709551615.0 },
        { "&h10000000000000000", 0 }, // Beyond 64 bits, like a decimal beyond the double range.
        { "1e999", 0 },
        { "-1e999", 0 },
        { "1e-999", 0 },
        { "1e99999999999999999999999", 0 },
        { "0e99999999999999999999999", 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(fw::val(c.text), c.value);
    }
    // "-0" keeps its sign.
    EXPECT_TRUE(std::signbit(fw::val("-0")));
    // "-x" reads no digits, so it gives +0 rather than -0.
    EXPECT_FALSE(std::signbit(fw::val("-x")));
}

TEST(Val, LongDigitStringsStayFiniteAndBounded)
{
    std::string const nines(5000, '9');
    EXPECT_EQ(fw::val(nines), 0.0); // far beyond the double range
    // Five thousand nines after the point round to 1.0 rather than failing.
    EXPECT_EQ(fw::val("0." + nines), 1.0);
    // Leading zeros do not count toward the range.
    EXPECT_EQ(fw::val(std::string(5000, '0') + "42"), 42.0);
    // 100000 hex digits are far beyond 64 bits, so the text gives 0.
    EXPECT_EQ(fw::val("&h" + std::string(100000, 'F')), 0.0);
    // Leading hex zeros do not count toward the 64-bit limit either.
    EXPECT_EQ(fw::val("&h" + std::string(100000, '0') + "1"), 1.0);
    EXPECT_EQ(fw::val("1" + std::string(300, '0')), 1e300);
}

// What a person types as an amount is taken only when all of it is the number.
TEST(Val, WholeReadsOnlyATextThatIsOneNumber)
{
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    // An empty or blank text gives 0, not nullopt, and blanks and tabs around the number are
    // allowed. The "-0" case compares equal to 0 whatever its sign. A huge exponent on zero gives
    // 0, while overflow ("1e999") or underflow ("1e-999") refuses the text.
    Case const cases[] = {
        { "", 0 },
        { "  \t ", 0 },
        { "12", 12 },
        { " 12.5\t", 12.5 },
        { "-3.25", -3.25 },
        { "+7", 7 },
        { ".5", 0.5 },
        { "5.", 5 },
        { "1E3", 1000 },
        { "2e-3", 0.002 },
        { "0", 0 },
        { "-0", 0 },
        { "0.000", 0 },
        { "&hFF", 255 },
        { "-&h10", -16 },
        { "30m", std::nullopt },
        { "2h 30m", std::nullopt },
        { "1:30", std::nullopt },
        { "1,5", std::nullopt },
        { "abc", std::nullopt },
        { "1 2", std::nullopt },
        { "3e", std::nullopt },
        { "3e+", std::nullopt },
        { "- 5", std::nullopt },
        { "--5", std::nullopt },
        { "-", std::nullopt },
        { ".", std::nullopt },
        { "&h", std::nullopt },
        { "&h1G", std::nullopt },
        { "&x12", std::nullopt },
        { "\n5", std::nullopt },
        { "Infinity", std::nullopt },
        { "NaN", std::nullopt },
        { "1e999", std::nullopt },
        { "1e-999", std::nullopt },
        { "&h10000000000000000", std::nullopt },
        { "0e99999999999999999999999", 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(fw::valWhole(c.text), c.value);
    }
}

TEST(Val, IgnoresTheLocale)
{
    char const* const candidates[] = { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "nl_NL.UTF-8" };
    // The name is copied at once, because the string that setlocale returns may be overwritten by
    // later calls.
    std::string const saved = std::setlocale(LC_ALL, nullptr);
    char const* chosen = nullptr;
    for (char const* name : candidates) {
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    // A fresh machine may have no such locale installed; build one from the system's locale
    // sources into a private folder instead.
    test::TempDir localeDir;
    // Remembered so that LOCPATH is removed at the end only if this test set it, and so that a
    // LOCPATH the caller gave is never replaced.
    bool const hadLocPath = std::getenv("LOCPATH") != nullptr;
    if (!chosen && !hadLocPath) {
        // localedef compiles a German UTF-8 locale into the temporary folder, and its output is
        // thrown away.
        std::string const command = "localedef -i de_DE -f UTF-8 " + localeDir.file("de_DE.UTF-8")
            + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // setlocale looks for the compiled locale through LOCPATH, so the variable must be set
            // before the call.
            setenv("LOCPATH", localeDir.path().c_str(), 1);
            if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
                chosen = "de_DE.UTF-8";
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Confirms that the chosen locale really writes a comma; otherwise the checks below would
    // prove nothing.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(fw::val("1.5"), 1.5);
    EXPECT_EQ(fw::val("1,5"), 1.0);
    EXPECT_EQ(fw::strDouble(1.5), "1.5");
    // Format rounds 1.25 half away from zero and still writes a point, not the locale's comma.
    EXPECT_EQ(fw::format(1.25, "####.#"), "1.3");
    // The saved name puts back the locale that the process had before the test.
    std::setlocale(LC_ALL, saved.c_str());
    if (!hadLocPath)
        unsetenv("LOCPATH");
}

TEST(Format, Patterns)
{
    struct Case {
        double value;
        std::string_view pattern;
        std::string_view text;
    };
    // A backslash makes the next character literal, so "\\m" writes m. A "#" stands for a digit,
    // but a longer number still shows in full. Rounding goes half away from zero. 0.15 is stored
    // just below 0.15, yet it rounds up to 0.2. A negative value that rounds to zero shows as "0",
    // not "-0". A decimal that rounds to zero is dropped along with its point.
    Case const cases[] = {
        { 30, "##\\m", "30m" },
        { 0, "##\\m", "0m" },
        { 29.6, "##\\m", "30m" },
        { 1234, "##\\m", "1234m" },  // more digits than "#" are still shown
        { 0, "###", "0" },
        { 0.4, "###", "0" },
        { 0.5, "###", "1" },
        { 2.5, "###", "3" },        // half away from zero
        { -2.5, "###", "-3" },
        { -0.4, "###", "0" },
        { 66.666, "###", "67" },
        { 100, "###", "100" },
        { 2, "####", "2" },
        { 1.07, "####", "1" },
        { 1.5, "####.#", "1.5" },
        { 1.05, "####.#", "1.1" },
        { 0.15, "####.#", "0.2" },
        { 0.25, "####.#", "0.3" },
        { -1.25, "####.#", "-1.3" },
        { 1.04, "####.#", "1" },    // a zero decimal is dropped with its point
        { 1.96, "####.#", "2" },
        { 12345.67, "####.#", "12345.7" },
        { 0.5, "\\#\\\\#", "#\\1" },
        { 3, "", "3" },             // empty pattern: the default number text
        { 0.1, "", "0.1" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::string(c.pattern));
        EXPECT_EQ(fw::format(c.value, c.pattern), c.text);
    }
}

TEST(Format, ExtremeValuesStaySane)
{
    double const inf = std::numeric_limits<double>::infinity();
    // NaN and both infinities format as zero.
    EXPECT_EQ(fw::format(std::nan(""), "###"), "0");
    EXPECT_EQ(fw::format(inf, "##\\m"), "0m");
    EXPECT_EQ(fw::format(-inf, "####.#"), "0");
    std::string const huge = fw::format(1e308, "####.#");
    // 1e308 prints all 309 digits of its whole part, with no exponent form.
    EXPECT_EQ(huge.size(), 309u);
    EXPECT_EQ(huge.substr(0, 5), "10000");
    // DBL_MAX has 309 digits, so with its minus sign the text is 310 characters long.
    EXPECT_EQ(fw::format(-DBL_MAX, "###").size(), 310u);
    EXPECT_EQ(fw::format(1e16, "####.#"), "10000000000000000");
    EXPECT_EQ(fw::format(5e-324, "####.#"), "0");
}

TEST(CvtReal64ToSInt32, TruncatesAndSaturates)
{
    struct Case {
        double value;
        std::int32_t result;
    };
    // Values are truncated toward zero, so -0.5 gives 0. Anything beyond the int32 range,
    // including the infinities, clamps to the nearest limit, and NaN gives 0.
    Case const cases[] = {
        { 0, 0 },
        { 2.9, 2 },
        { -2.9, -2 },
        { -0.5, 0 },
        { 2147483646.9, 2147483646 },
        { 2147483647, 2147483647 },
        { 2147483647.5, 2147483647 },
        { 2147483648.0, 2147483647 },
        { 1e308, 2147483647 },
        { std::numeric_limits<double>::infinity(), 2147483647 },
        { -2147483648.0, -2147483647 - 1 },
        { -2147483648.9, -2147483647 - 1 },
        { -1e308, -2147483647 - 1 },
        { -std::numeric_limits<double>::infinity(), -2147483647 - 1 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fw::cvtReal64ToSInt32(c.value), c.result);
    }
}

TEST(SplitJoin, KeepsEmptyPartsAndRoundTrips)
{
    using Parts = std::vector<std::string>;
    // Each separator ends a part, so leading, doubled and trailing separators all give empty
    // parts.
    EXPECT_EQ(fw::split("a|b|c", "|"), (Parts{ "a", "b", "c" }));
    EXPECT_EQ(fw::split("|a||", "|"), (Parts{ "", "a", "", "" }));
    // An empty text still gives one empty part, which is why join of the split gives "" back.
    EXPECT_EQ(fw::split("", "|"), (Parts{ "" }));
    EXPECT_EQ(fw::split("abc", "|"), (Parts{ "abc" }));
    EXPECT_EQ(fw::split("a::b", "::"), (Parts{ "a", "b" }));
    // The separator is matched from the left without overlap: "::" takes the first two colons, and
    // the third colon stays in the next part.
    EXPECT_EQ(fw::split("a:::b", "::"), (Parts{ "a", ":b" }));
    // An empty separator does not split at all.
    EXPECT_EQ(fw::split("ab", ""), (Parts{ "ab" }));
    for (std::string_view text : { "", "|", "a||b|", "x" })
        EXPECT_EQ(fw::join(fw::split(text, "|"), "|"), text);
    EXPECT_EQ(fw::join({}, "|"), "");
}

TEST(Replace, AllOccurrencesLeftToRight)
{
    EXPECT_EQ(fw::replaceAll("a\\nb\\n", "\\n", "\n"), "a\nb\n");
    // The text is scanned left to right, and the search goes on after each replacement, so "aaa"
    // has one "aa" and a trailing "a".
    EXPECT_EQ(fw::replaceAll("aaa", "aa", "b"), "ba");
    // Replacement text is never searched again, so the loop ends even when the replacement
    // contains what it replaces.
    EXPECT_EQ(fw::replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(fw::replaceAll("abc", "", "x"), "abc");
    // "\r\n" counts as one line ending, but "\n\r" counts as two.
    EXPECT_EQ(fw::replaceLineEndings("1\r\n2\r3\n4\n\r5", "\\n"), "1\\n2\\n3\\n4\\n\\n5");
    EXPECT_EQ(fw::replaceLineEndings("\r\r\n", "|"), "||");
}

TEST(Characters, CountCodePoints)
{
    std::string const text = "añ€😀b"; // 1, 2, 3 and 4 bytes, then 1
    // The length and positions count code points, not bytes: this text is 11 bytes long but 5
    // characters.
    EXPECT_EQ(fw::len(text), 5);
    EXPECT_EQ(fw::left(text, 3), "añ€");
    EXPECT_EQ(fw::left(text, 0), "");
    EXPECT_EQ(fw::left(text, -1), "");
    EXPECT_EQ(fw::left(text, 99), text);
    EXPECT_EQ(fw::right(text, 2), "😀b");
    EXPECT_EQ(fw::right(text, 99), text);
    EXPECT_EQ(fw::right(text, -3), "");
    EXPECT_EQ(fw::mid(text, 2), "ñ€😀b");
    EXPECT_EQ(fw::mid(text, 2, 2), "ñ€");
    EXPECT_EQ(fw::mid(text, 0, 1), "a");
    EXPECT_EQ(fw::mid(text, 6), "");
    EXPECT_EQ(fw::mid(text, 3, 0), "");
    // inStr gives a position counted from 1, or 0 when the search text is not found.
    EXPECT_EQ(fw::inStr(text, "€"), 3);
    EXPECT_EQ(fw::inStr(text, "b"), 5);
    EXPECT_EQ(fw::inStr(text, "x"), 0);
    EXPECT_EQ(fw::inStr("a=b=c", "="), 2);
    EXPECT_EQ(fw::inStr("a=b=c", "=", 3), 4);
    EXPECT_EQ(fw::inStr("a=b=c", "=", 5), 0);
    // An empty search text is found at the start position, but a start beyond the end gives 0.
    EXPECT_EQ(fw::inStr("abc", ""), 1);
    EXPECT_EQ(fw::inStr("abc", "", 9), 0);
    EXPECT_EQ(fw::inStr("", "a"), 0);
}

TEST(Characters, InvalidBytesCountAsOneEach)
{
    struct Case {
        std::string text;
        std::ptrdiff_t length;
    };
    // Each byte that does not begin a complete, valid sequence counts as one character. Overlong
    // forms, surrogates and values above U+10FFFF are all treated this way.
    Case const cases[] = {
        { "\xff", 1 },
        { "a\x80z", 3 },
        { "\xc3", 1 },                 // truncated sequence at the end
        { "\xe2\x82", 2 },
        { "\xe2\x82z", 3 },
        { "\xc0\xaf", 2 },             // overlong
        { "\xed\xa0\x80", 3 },         // surrogate
        { "\xf4\x90\x80\x80", 4 },     // beyond U+10FFFF
        { "\xf0\x9f\x98\x80", 1 },     // valid four bytes
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fw::len(c.text), c.length);
        // Cutting at any character and joining the two sides must rebuild the exact bytes, so no
        // byte is lost or doubled at an invalid sequence.
        EXPECT_EQ(fw::left(c.text, c.length) + fw::mid(c.text, c.length + 1), c.text);
        EXPECT_EQ(fw::right(c.text, c.length), c.text);
    }
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        // The random texts are 0 to 11 bytes long, and k runs to 13, which is past their ends.
        std::string text(random() % 12, '\0');
        for (char& c : text)
            c = static_cast<char>(random());
        std::ptrdiff_t const n = fw::len(text);
        std::ptrdiff_t const k = static_cast<std::ptrdiff_t>(random() % 14);
        ASSERT_EQ(fw::left(text, k) + fw::mid(text, k + 1), text);
        // right returns at most the whole text, so its length is the smaller of k and n.
        ASSERT_EQ(fw::len(fw::right(text, k)), std::min(k, n));
        ASSERT_LE(fw::inStr(text, text.substr(text.size() / 2)), n + 1);
    }
}

TEST(Characters, ValidUtf8IsWellFormedThroughout)
{
    // The valid cases include the edges just inside the surrogate range and just inside the
    // U+10FFFF limit.
    for (char const* text : { "", "plain", "Café ✓ 🎉", "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf" })
        EXPECT_TRUE(fw::isValidUtf8(text)) << text;
    for (char const* text : { "\xff", "a\x80z", "Caf\xc3", "\xe2\x82z", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                              "\xf0\x9f\x98", "ok \xe9" })
        EXPECT_FALSE(fw::isValidUtf8(text)) << text;
}

TEST(Trim, AsciiWhiteSpaceOnly)
{
    // Vertical tab and form feed are trimmed like the other ASCII blanks.
    EXPECT_EQ(fw::trim(" \t\r\n\v\fa b \t\r\n\v\f"), "a b");
    EXPECT_EQ(fw::ltrim("  a  "), "a  ");
    EXPECT_EQ(fw::rtrim("  a  "), "  a");
    EXPECT_EQ(fw::trim("   "), "");
    EXPECT_EQ(fw::trim("\xc2\xa0x"), "\xc2\xa0x"); // no-break space is text
}

TEST(Case, AsciiLetters)
{
    // Only ASCII letters change; the bytes of ä stay as they are.
    EXPECT_EQ(fw::ucase("Width/äb1"), "WIDTH/äB1");
    EXPECT_EQ(fw::lcase("UI/ShowNotes"), "ui/shownotes");
}

TEST(Chr, EncodesUtf8)
{
    EXPECT_EQ(fw::chr(9), "\t");
    EXPECT_EQ(fw::chr(13), "\r");
    EXPECT_EQ(fw::chr(3), "\x03"s);
    EXPECT_EQ(fw::chr(0), "\0"s);
    EXPECT_EQ(fw::chr(0xE9), "é");
    EXPECT_EQ(fw::chr(0x20AC), "€");
    EXPECT_EQ(fw::chr(0x1F600), "😀");
    // A surrogate, or a value above U+10FFFF, gives the three bytes of the replacement character.
    EXPECT_EQ(fw::chr(0xD800), "\xef\xbf\xbd");
    EXPECT_EQ(fw::chr(0x110000), "\xef\xbf\xbd");
}

TEST(BoolText, UpperCaseIsTrueExactlyForTrue)
{
    EXPECT_EQ(fw::boolText(true), "True");
    EXPECT_EQ(fw::boolText(false), "False");
    // Comparing upper-case text against "TRUE" tells true from false, because only the text for
    // true turns into it.
    EXPECT_EQ(fw::ucase(fw::boolText(true)), "TRUE");
    EXPECT_NE(fw::ucase(fw::boolText(false)), "TRUE");
    EXPECT_STREQ(fw::EndOfLine, "\n");
}
