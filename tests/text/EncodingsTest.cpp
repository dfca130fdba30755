/*
 * Checks convertToUtf8, which decodes bytes in a named encoding into UTF-8 text or gives an empty
 * optional when it refuses. It also checks the name helpers converterEncodingName,
 * isUtf8EncodingName and isWideEncodingName. The refusals cover unknown or malformed names, bytes
 * that the encoding lacks, cut or lone UTF-16 units, and decoded text over the given byte limit.
 * The name cases show that different spellings reach the same encoding regardless of letter case
 * or separators, and that "latin-1" and "koi8" take the meanings their comments give.
 */
#include "framework/text/Encodings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ConvertToUtf8, DecodesTheNamedEncoding)
{
    struct Case {
        char const* encoding;
        std::string bytes;
        char const* text;
    };
    // ISO-8859-1 and ISO-8859-15 differ at byte 0xA4. The UTF-16LE case includes a surrogate pair,
    // which must come out as one four-byte character.
    Case const cases[] = {
        { "windows-1252", "Caf\xe9 \x80 \x93x\x94", "Café € “x”" },
        { "ISO-8859-15", "Caf\xe9 \xa4", "Café €" },
        { "iso-8859-1", "Caf\xe9 \xa4", "Café ¤" },
        { "UTF-16LE", std::string("C\0\xe9\0\x3c\xd8\x89\xdf", 8), "Cé🎉" },
        { "UTF-16BE", std::string("\0C\0\xe9", 4), "Cé" },
        { "UTF-8", "Café", "Café" },
        { "windows-1252", "", "" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_EQ(fw::convertToUtf8(c.bytes, c.encoding, 1000), c.text);
    }
}

TEST(ConvertToUtf8, RefusesWhatItCannotDecode)
{
    struct Case {
        char const* what;
        char const* encoding;
        std::string bytes;
    };
    // Names that carry converter options after "//" or look like a path are refused, along with
    // bytes the encoding lacks and UTF-16 that is cut short or holds a lone surrogate.
    Case const cases[] = {
        { "unknown encoding", "no-such-encoding", "abc" },
        { "empty name", "", "abc" },
        { "converter options in the name", "ISO-8859-1//IGNORE", "abc" },
        { "path in the name", "../../tmp/x", "abc" },
        { "byte not in the encoding", "windows-1252", "a\x81" },
        { "invalid UTF-8", "UTF-8", "a\xff" },
        { "UTF-16 cut inside a character", "UTF-16LE", std::string("a\0b", 3) },
        { "lone surrogate", "UTF-16LE", std::string("a\0\0\xd8", 4) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(fw::convertToUtf8(c.bytes, c.encoding, 1000));
    }
}

// A decoded text may be longer than its bytes: the limit holds for the text.
TEST(ConvertToUtf8, HoldsTheLimitAfterDecoding)
{
    std::string const euros(1000, '\x80'); // Three bytes each in UTF-8.
    // Each input byte becomes three output bytes, so 1000 bytes decode to exactly 3000.
    EXPECT_EQ(fw::convertToUtf8(euros, "windows-1252", 3000).value_or("").size(), 3000u);
    EXPECT_FALSE(fw::convertToUtf8(euros, "windows-1252", 2999));
    // The input is only 1000 bytes, yet this fails, because the limit applies to the decoded text.
    EXPECT_FALSE(fw::convertToUtf8(euros, "windows-1252", 1000));
    EXPECT_FALSE(fw::convertToUtf8("a", "windows-1252", 0));
    // Empty input passes even with a limit of zero.
    EXPECT_EQ(fw::convertToUtf8("", "windows-1252", 0), "");
}

// Files name their encodings as the program that wrote them spells them: the web's labels
// and the codec names of scripting languages, in any letter case, with hyphens, underscores
// or spaces between the parts.
TEST(ConvertToUtf8, KnowsTheCommonSpellingsOfEncodingNames)
{
    struct Case {
        char const* encoding;
        std::string bytes;
        char const* text;
    };
    Case const cases[] = {
        { "latin-1", "Caf\xe9 \x80", "Café \xc2\x80" }, // ISO-8859-1, as XML means it, not windows-1252
        { "Latin 1", "Caf\xe9", "Café" },
        { "latin", "Caf\xe9", "Café" },
        { "iso8859_15", "\xa4 \xbd", "€ œ" },
        { "ISO_8859_15", "\xa4", "€" },
        { "l9", "\xa4", "€" },
        { "csisolatin9", "\xa4", "€" },
        { "cp1252", "\x80", "€" },
        { "x-cp1252", "\x80", "€" },
        { "windows_1252", "\x93x\x94", "“x”" },
        { "1252", "\x80", "€" },
        { "utf_8", "Café", "Café" },
        { "unicode-1-1-utf-8", "Café", "Café" },
        { "mac_roman", "Caf\x8e \xa5", "Café •" },
        { "x-mac-roman", "\x8e", "é" },
        { "macintosh", "\x8e", "é" },
        { "koi8_r", "\xc1", "а" },
        { "koi8", "\xc1", "а" }, // KOI8-R, not the older KOI-8 that the converter knows by this name
        { "euc_jp", "\xa4\xa2", "あ" },
        { "x-euc-jp", "\xa4\xa2", "あ" },
        { "ks_c_5601-1987", "\xb0\xa1", "가" },
        { "iso-8859-8-i", "\xf9", "ש" },
        { "gb_2312-80", "\xb0\xa1", "啊" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_TRUE(fw::converterEncodingName(c.encoding));
        EXPECT_EQ(fw::convertToUtf8(c.bytes, c.encoding, 1000), c.text);
    }
    // A name padded past some length is refused even though it ends with a known name.
    std::string const tooLong = std::string(31, '-') + "ISO-8859-1";
    for (std::string const& name : { std::string("x-klingon"), std::string("latin/1"), std::string("ISO-8859-1//TRANSLIT"), std::string(), tooLong })
        EXPECT_FALSE(fw::converterEncodingName(name)) << name;
}

TEST(ConvertToUtf8, KnowsTheNamesOfUtf8AndOfWideEncodings)
{
    // ASCII names count as UTF-8, since ASCII text is already valid UTF-8.
    for (char const* name : { "UTF-8", "utf8", "Utf_8", "US-ASCII", "ascii", "u8", "unicode-1-1-utf-8", "646" })
        EXPECT_TRUE(fw::isUtf8EncodingName(name)) << name;
    for (char const* name : { "UTF-16", "latin1", "", "UTF-8x" })
        EXPECT_FALSE(fw::isUtf8EncodingName(name)) << name;
    for (char const* name : { "UTF-16", "utf-16le", "UTF-32BE", "UCS-2", "ucs4", "Unicode", "utf_16_be", "u16", "unicodefeff" })
        EXPECT_TRUE(fw::isWideEncodingName(name)) << name;
    // UTF-7 is not counted as a wide encoding.
    for (char const* name : { "UTF-8", "windows-1252", "UTF-7", "" })
        EXPECT_FALSE(fw::isWideEncodingName(name)) << name;
}

} // namespace
