/*
 * Builds document bytes as other tools write them and checks how the three readers, CSVDocument,
 * ZipCSVDocument and MrOlvertonPackage, open them. The helpers utf16 and utf32 encode text in a
 * chosen byte order, and member and package wrap content in a deflated archive under the name each
 * reader looks for. Each accepted case is compared row by row through toCSVString, then written
 * with CSVDocument::Write and ZipCSVDocument::Write and read back. Other tests pass a ReadRefusal
 * to learn why input is refused, and use inputs large enough to be read in parts, so decoding must
 * not depend on where the parts meet.
 */
#include "document/CSVDocument.h"
#include "document/MrOlvertonPackage.h"
#include "document/RowTexts.h"
#include "document/ZipCSVDocument.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Documents as other tools write them: other line ends, byte order marks, other encodings,
// names that differ in letter case. Each must open as the tasks it holds, and a save must
// write back exactly those tasks.
namespace {

// Which reader read() sends the bytes to: plain text rows, the own archive, or a package holding
// XML.
enum class Format { TextRows, Own, Package };

enum class Mark { With, Without };

std::string utf16(std::u16string_view text, bool bigEndian, Mark mark = Mark::With)
{
    // The byte-order mark, when asked for, comes first, in the same byte order as the units.
    std::string bytes = mark == Mark::Without ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char const high = static_cast<char>(unit >> 8);
        char const low = static_cast<char>(unit & 0xFF);
        // Writes each 16-bit unit as two bytes, low byte first unless big-endian: 'a' becomes 61
        // 00 in little-endian and 00 61 in big-endian. Characters outside the first plane already
        // arrive as two units from the u-prefixed literal.
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string utf32(std::u32string_view text, bool bigEndian)
{
    std::string bytes;
    for (char32_t c : text)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(c >> (8 * (bigEndian ? 3 - i : i)));
    return bytes;
}

std::string ownArchive(std::vector<std::pair<std::string, std::string>> const& members)
{
    std::vector<test::RawMember> raw;
    for (auto const& [name, content] : members)
        raw.push_back(test::deflatedMember(name, content));
    return test::zipArchive(raw);
}

// A single deflated member named tallysheet.csv; package below does the same with project.xml.
std::string member(std::string_view rows) { return ownArchive({ { "tallysheet.csv", std::string(rows) } }); }

std::string package(std::string_view xml) { return ownArchive({ { "project.xml", std::string(xml) } }); }

// Dispatches to the reader for the format; the return after the switch covers a value outside the
// enumeration.
std::optional<TaskList> read(Format format, std::string_view bytes)
{
    switch (format) {
    case Format::TextRows:
        return CSVDocument::Read(bytes);
    case Format::Own:
        return ZipCSVDocument::Read(bytes);
    case Format::Package:
        return MrOlvertonPackage::Read(bytes);
    }
    return std::nullopt;
}

// Borrows raw pointers from the list for the writers; they are valid only while the list that owns
// the tasks lives.
TaskRefs refsOf(TaskList const& tasks)
{
    TaskRefs refs;
    for (auto const& task : tasks)
        refs.push_back(task.get());
    return refs;
}

// Joins rows, ending each with after and putting between before all but the first: {a, b} with
// "\n" and "" gives "a\nb\n", and with "" and "\n" gives "a\nb".
std::string joined(std::vector<std::string> const& rows, char const* after, char const* between)
{
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i > 0 ? between : "") + rows[i] + after;
    return text;
}

TEST(ForeignFiles, OpenAsTheTasksTheyHoldAndSaveBackExactlyThose)
{
    // A case gives the bytes, the reader to use and the row texts its tasks must produce, in
    // order.
    struct Case {
        char const* what;
        Format format;
        std::string bytes;
        std::vector<std::string> rows; // Each task as its row text.
    };
    // In the mixed cases an LF followed by a lone CR makes an empty row, read as the blank task
    // 0||0|0|0|. Text in the first field reads as 0, as in the blank-row-first case, and in
    // packages each notes paragraph end and line break becomes an escaped \n.
    Case const cases[] = {
        { "text rows ended by LF", Format::TextRows, "0|a|1|2|3|x\n1|b|0|0|0|\n", { "0|a|1|2|3|x", "1|b|0|0|0|" } },
        { "text rows ended by CR LF", Format::TextRows, "0|a|1|2|3|x\r\n1|b|0|0|0|y\r\n", { "0|a|1|2|3|x", "1|b|0|0|0|y" } },
        { "text rows ended by a lone CR", Format::TextRows, "0|a|1|2|3|x\r1|b|0|0|0|y\r2|c|0|0|0|z",
          { "0|a|1|2|3|x", "1|b|0|0|0|y", "2|c|0|0|0|z" } },
        { "text rows with mixed line ends", Format::TextRows, "0|a|0|0|0|x\r\n1|b|0|0|0|y\r2|c|0|0|0|z\n\r3|d|0|0|0|w\r",
          { "0|a|0|0|0|x", "1|b|0|0|0|y", "2|c|0|0|0|z", "0||0|0|0|", "3|d|0|0|0|w" } },
        { "text rows with a UTF-8 mark", Format::TextRows, "\xEF\xBB\xBF" "1|Café|2|0|0|n\n0|b|0|0|0|",
          { "1|Café|2|0|0|n", "0|b|0|0|0|" } },
        { "text rows in UTF-16 LE", Format::TextRows, utf16(u"1|Café ✓ 🎉|2|0|0|n\r\n0|b|0.5|0|0|\r\n", false),
          { "1|Café ✓ 🎉|2|0|0|n", "0|b|0.5|0|0|" } },
        { "text rows in UTF-16 BE", Format::TextRows, utf16(u"1|Café ✓ 🎉|2|0|0|n\r0|b|0.5|0|0|", true),
          { "1|Café ✓ 🎉|2|0|0|n", "0|b|0.5|0|0|" } },
        { "text rows in UTF-16 LE without a mark", Format::TextRows,
          utf16(u"1|Café ✓ 一|2|0|0|n\r\n0|b|0.5|0|0|\r\n", false, Mark::Without), { "1|Café ✓ 一|2|0|0|n", "0|b|0.5|0|0|" } },
        { "text rows in UTF-16 BE without a mark", Format::TextRows,
          utf16(u"1|Café ✓ 一|2|0|0|n\n0|b|0.5|0|0|", true, Mark::Without), { "1|Café ✓ 一|2|0|0|n", "0|b|0.5|0|0|" } },
        { "text rows in UTF-16 LE without a mark, a blank row first", Format::TextRows,
          utf16(u"\n一|二|0|0|0|\n", false, Mark::Without), { "0||0|0|0|", "0|二|0|0|0|" } },
        { "member ended by LF", Format::Own, member("0|a|1|2|3|x\n1|b|0|0|0|"), { "0|a|1|2|3|x", "1|b|0|0|0|" } },
        { "member ended by CR LF", Format::Own, member("0|a|1|2|3|x\r\n1|b|0|0|0|y\r\n"), { "0|a|1|2|3|x", "1|b|0|0|0|y" } },
        { "member ended by a lone CR", Format::Own, member("0|a|1|2|3|x\r1|b|0|0|0|y\r"), { "0|a|1|2|3|x", "1|b|0|0|0|y" } },
        { "member with mixed line ends", Format::Own, member("0|a|0|0|0|x\r\n1|b|0|0|0|y\r2|c|0|0|0|z\n\r3|d|0|0|0|w"),
          { "0|a|0|0|0|x", "1|b|0|0|0|y", "2|c|0|0|0|z", "0||0|0|0|", "3|d|0|0|0|w" } },
        { "member with a UTF-8 mark", Format::Own, member("\xEF\xBB\xBF" "1|a|0|0|0|\n1|b|0|0|0|"), { "1|a|0|0|0|", "1|b|0|0|0|" } },
        { "member in UTF-16 LE", Format::Own, member(utf16(u"1|Café|0|0|0|n\r\n2|✓|0|0|0|", false)),
          { "1|Café|0|0|0|n", "2|✓|0|0|0|" } },
        { "member in UTF-16 BE", Format::Own, member(utf16(u"1|Café|0|0|0|n\r\n2|✓|0|0|0|", true)),
          { "1|Café|0|0|0|n", "2|✓|0|0|0|" } },
        { "member in UTF-16 LE without a mark", Format::Own, member(utf16(u"1|Café|0|0|0|n\r\n2|✓|0|0|0|", false, Mark::Without)),
          { "1|Café|0|0|0|n", "2|✓|0|0|0|" } },
        { "member in UTF-16 BE without a mark", Format::Own, member(utf16(u"1|Café|0|0|0|n\r\n2|✓|0|0|0|", true, Mark::Without)),
          { "1|Café|0|0|0|n", "2|✓|0|0|0|" } },
        { "member named exactly, after one in other letter case", Format::Own,
          ownArchive({ { "TallySheet.CSV", "0|other|0|0|0|" }, { "tallysheet.csv", "0|exact|0|0|0|" } }), { "0|exact|0|0|0|" } },
        { "two members in other letter case", Format::Own,
          ownArchive({ { "TALLYSHEET.csv", "0|first|0|0|0|" }, { "TallySheet.Csv", "0|second|0|0|0|" } }), { "0|first|0|0|0|" } },
        { "package in windows-1252", Format::Package,
          package("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<project><task depth=\"1\" name=\"Caf\xe9 \x80\" "
                  "estimated-days=\"1d\"><notes><p>na\xefve \x93q\x94</p></notes></task><task name=\"\xc9t\xe9\"/></project>"),
          { "1|Café €|8|0|0|naïve “q”\\n", "0|Été|0|0|0|" } },
        { "package in ISO-8859-15", Format::Package,
          package("<?xml version='1.0' encoding='ISO-8859-15' ?><r><t name=\"\xa4 caf\xe9\"><![CDATA[\xbd\xe9]]></t></r>"),
          { "0|€ café|0|0|0|œé" } },
        { "package in UTF-16 with its mark", Format::Package,
          package(utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><t name=\"Café ✓\"/></r>", false)),
          { "0|Café ✓|0|0|0|" } },
        // Declarations as Python's ElementTree writes them, which name the encoding as the
        // program asked for it.
        { "package declared latin-1", Format::Package,
          package("<?xml version='1.0' encoding='latin-1'?>\n<project><task depth=\"1\" name=\"Caf\xe9\">"
                  "<notes><p>na\xefve \xbd</p></notes></task></project>"),
          { "1|Café|0|0|0|naïve ½\\n" } },
        { "package declared iso8859_15", Format::Package,
          package("<?xml version='1.0' encoding='iso8859_15'?>\n<project><task name=\"\xa4 \xbd\"/></project>"),
          { "0|€ œ|0|0|0|" } },
        { "package declared cp1252", Format::Package,
          package("<?xml version='1.0' encoding='cp1252'?>\n<project><task name=\"\x93\x80\x94\"/></project>"),
          { "0|“€”|0|0|0|" } },
        { "package declared x-cp1252", Format::Package,
          package("<?xml version='1.0' encoding='x-cp1252'?>\n<project><task name=\"\x93\x80\x94\"/></project>"),
          { "0|“€”|0|0|0|" } },
        { "package declared utf_8", Format::Package,
          package("<?xml version='1.0' encoding='utf_8'?>\n<project><task name=\"Café ✓\"/></project>"),
          { "0|Café ✓|0|0|0|" } },
        { "package declared mac_roman", Format::Package,
          package("<?xml version='1.0' encoding='mac_roman'?>\n<project><task name=\"Caf\x8e \xa5\"/></project>"),
          { "0|Café •|0|0|0|" } },
        { "package declared windows-1252, in UTF-8 with a byte windows-1252 lacks", Format::Package,
          package("<?xml version='1.0' encoding='windows-1252'?>\n<project><task name=\"Ánh ✓\"/></project>"),
          { "0|Ánh ✓|0|0|0|" } },
        { "package declared in an unknown encoding, in UTF-8", Format::Package,
          package("<?xml version='1.0' encoding='x-klingon'?>\n<project><task name=\"Café ✓\"/></project>"),
          { "0|Café ✓|0|0|0|" } },
        { "package in UTF-16 LE without mark or declaration", Format::Package,
          package(utf16(u"<project><task name=\"Café ✓\"/></project>", false, Mark::Without)), { "0|Café ✓|0|0|0|" } },
        { "package in UTF-16 BE without mark or declaration", Format::Package,
          package(utf16(u"<project><task name=\"Café ✓\"/></project>", true, Mark::Without)), { "0|Café ✓|0|0|0|" } },
        { "package in UTF-32 LE without mark or declaration", Format::Package,
          package(utf32(U"<project><task name=\"Café 🎉\"/></project>", false)), { "0|Café 🎉|0|0|0|" } },
        { "package in UTF-32 BE without mark or declaration", Format::Package,
          package(utf32(U"<project><task name=\"Café 🎉\"/></project>", true)), { "0|Café 🎉|0|0|0|" } },
        { "package with a line break in its notes", Format::Package,
          package("<project><task name=\"a\"><notes><p>one<br/>two</p></notes></task></project>"),
          { "0|a|0|0|0|one\\ntwo\\n" } },
        { "package named exactly, after one in other letter case", Format::Package,
          ownArchive({ { "Project.XML", "<r><t name=\"other\"/></r>" }, { "project.xml", "<r><t name=\"exact\"/></r>" } }),
          { "0|exact|0|0|0|" } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A refusal fails through EXPECT, and the case is skipped so the following checks don't
        // run on nothing.
        std::optional<TaskList> const tasks = read(c.format, c.bytes);
        EXPECT_TRUE(tasks);
        if (!tasks)
            continue;
        std::vector<std::string> rows;
        for (auto const& task : *tasks)
            rows.push_back(task->toCSVString());
        EXPECT_EQ(rows, c.rows);
        // A mismatch skips the round trip, since its expected texts come from c.rows.
        if (rows != c.rows)
            continue;
        // Saved in either format, exactly those rows, which open again as the same tasks.
        std::string const saved = CSVDocument::Write(refsOf(*tasks));
        // The text format ends every row, the last one included, with LF, whatever line ends the
        // input used.
        EXPECT_EQ(saved, joined(c.rows, "\n", ""));
        std::optional<std::string> const archive = ZipCSVDocument::Write(refsOf(*tasks), 0);
        ASSERT_TRUE(archive);
        test::ZipListing const listing = test::listZip(*archive);
        ASSERT_EQ(listing.entries.size(), 1u);
        // Inside the archive the member joins rows with LF and has no LF after the last row.
        EXPECT_EQ(test::rawInflate(listing.entries[0].data), joined(c.rows, "", "\n"));
        // Reading the written archive back must give the same rows, which closes the round trip.
        std::optional<TaskList> const again = ZipCSVDocument::Read(*archive);
        ASSERT_TRUE(again);
        ASSERT_EQ(again->size(), tasks->size());
        for (std::size_t i = 0; i < tasks->size(); ++i)
            EXPECT_EQ((*again)[i]->toCSVString(), c.rows[i]);
    }
}

TEST(ForeignFiles, RefuseTextThatDoesNotDecode)
{
    // An odd byte after whole UTF-16 units leaves half a unit at the end.
    std::string const cutInACharacter = utf16(u"0|a|0|0|0|", false) + "\x41";
    // substr(2) drops the second piece's mark, so only one mark leads and the inserted unit sits
    // mid-text.
    std::string const loneSurrogate = utf16(u"0|a", false) + std::string("\x00\xD8", 2) + utf16(u"|0|0|0|", false).substr(2);
    for (std::string const& bytes : { cutInACharacter, loneSurrogate }) {
        // The two inputs differ in length, so their sizes tell them apart in a failure.
        SCOPED_TRACE(bytes.size());
        EXPECT_FALSE(CSVDocument::Read(bytes));
        EXPECT_FALSE(ZipCSVDocument::Read(member(bytes)));
    }
    // One package names an encoding no reader knows; the other names a known one that lacks the
    // byte used.
    for (char const* xml : { "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?><r><t name=\"\xe9\"/></r>",
                             "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><t name=\"\x81\"/></r>" }) {
        SCOPED_TRACE(xml);
        EXPECT_FALSE(MrOlvertonPackage::Read(package(xml)));
    }
}

// What cannot be read as its author meant is refused, with the reason: never opened as NULs
// or as bytes in the wrong encoding.
TEST(ForeignFiles, RefuseWhatIsNotTextOrInAnUnknownEncoding)
{
    using Reason = ReadRefusal::Reason;
    // Large enough that the own format reads its member in pieces and text rows read on
    // several threads, with the NUL far from the first row.
    std::string large;
    // Grows the text by whole rows until it passes three times RowEncodingBytes plus 2 MiB (2 <<
    // 20 = 2,097,152 bytes).
    for (int i = 0; large.size() < 3 * RowEncodingBytes + (std::size_t { 2 } << 20); ++i)
        large += "1|Task " + std::to_string(i) + "|1|2|3|notes\n";
    std::string lateNul = large;
    // The NUL lands 100 bytes from the end, inside the last row, in a part far from the first.
    lateNul[lateNul.size() - 100] = '\0';
    struct Case {
        char const* what;
        Format format;
        std::string bytes;
        Reason reason;
        // Empty unless the reason is UnknownEncoding, where it holds the encoding name exactly as
        // declared.
        std::string encoding = {};
    };
    // Texts holding a NUL are built with an explicit length, since a string made from a plain
    // literal would stop at the first NUL.
    Case const cases[] = {
        { "package in an unknown encoding, not UTF-8", Format::Package,
          package("<?xml version='1.0' encoding='x-klingon'?>\n<project><task name=\"Caf\xe9\"/></project>"),
          Reason::UnknownEncoding, "x-klingon" },
        { "package in an unknown encoding, not UTF-8, spelled oddly", Format::Package,
          package("<?xml version=\"1.0\" encoding=\"latin/1\"?><project><task name=\"\xe9\"/></project>"),
          Reason::UnknownEncoding, "latin/1" },
        { "package in a known encoding, bytes not in it", Format::Package,
          package("<?xml version='1.0' encoding='cp1252'?><project><task name=\"\x81\"/></project>"), Reason::Damaged },
        { "text rows with a NUL in a name", Format::TextRows, std::string("0|a\0b|0|0|0|\n", 13), Reason::NotADocument },
        { "text rows with a NUL in the second row", Format::TextRows, std::string("0|a|0|0|0|\n0|\0|0|0|0|", 22),
          Reason::NotADocument },
        { "text rows of NULs", Format::TextRows, std::string(64, '\0'), Reason::NotADocument },
        { "text rows of one NUL", Format::TextRows, std::string(1, '\0'), Reason::NotADocument },
        { "text rows in UTF-16 holding U+0000", Format::TextRows, utf16(std::u16string(u"0|a\0b|0|0|0|", 12), false),
          Reason::NotADocument },
        { "text rows in UTF-16 without a mark holding U+0000", Format::TextRows,
          utf16(std::u16string(u"0|a\0b|0|0|0|", 12), true, Mark::Without), Reason::NotADocument },
        { "large text rows with a NUL near the end", Format::TextRows, lateNul, Reason::NotADocument },
        { "member with a NUL in a name", Format::Own, member(std::string("0|a\0b|0|0|0|", 12)), Reason::NotADocument },
        { "member of NULs", Format::Own, member(std::string(1 << 20, '\0')), Reason::NotADocument },
        { "member in UTF-16 without a mark holding U+0000", Format::Own,
          member(utf16(std::u16string(u"0|a\0b|0|0|0|", 12), false, Mark::Without)), Reason::NotADocument },
        { "large member with a NUL near the end", Format::Own, member(lateNul), Reason::NotADocument },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ReadRefusal refusal;
        // ReadRefusal is passed by address so the reader can fill in the reason and the encoding
        // when it refuses.
        std::optional<TaskList> const tasks = c.format == Format::TextRows ? CSVDocument::Read(c.bytes, &refusal)
            : c.format == Format::Own                                      ? ZipCSVDocument::Read(c.bytes, &refusal)
                                                                           : MrOlvertonPackage::Read(c.bytes, &refusal);
        EXPECT_FALSE(tasks);
        EXPECT_EQ(refusal.reason, c.reason);
        EXPECT_EQ(refusal.encoding, c.encoding);
    }
    // Without the NUL, the same large files open.
    EXPECT_TRUE(CSVDocument::Read(large));
    EXPECT_TRUE(ZipCSVDocument::Read(member(large)));
}

// Large files are read in parts on several threads, and the own format's member in pieces:
// UTF-16 without a mark reads as the same text in UTF-8 does, wherever the parts meet.
TEST(ForeignFiles, LargeRowsInUtf16WithoutAMarkReadAsInUtf8)
{
    std::u16string wide;
    std::string utf8;
    // The same rows are built twice, as UTF-16 units and as UTF-8: every third row, starting with
    // row 0, ends with zeros and LF, and the others with 1|2|3|n and CR LF.
    for (std::size_t i = 0; i < 3 * RowsPerThread; ++i) {
        std::string const number = std::to_string(i);
        // Widens the ASCII digits one by one into UTF-16 units.
        std::u16string const wideNumber(number.begin(), number.end());
        wide += u"1|Tâche ✓ " + wideNumber + (i % 3 ? u"|1|2|3|n\r\n" : u"|0|0|0|\n");
        utf8 += "1|Tâche ✓ " + number + (i % 3 ? "|1|2|3|n\r\n" : "|0|0|0|\n");
    }
    // The UTF-8 reading is the reference; each UTF-16 reading must match it row for row.
    std::optional<TaskList> const expected = CSVDocument::Read(utf8);
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->size(), 3 * RowsPerThread);
    for (bool const bigEndian : { false, true }) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // With no mark, each reader must work out the byte order from the text itself, in every
        // part.
        std::string const bytes = utf16(wide, bigEndian, Mark::Without);
        ASSERT_GT(bytes.size(), std::size_t { 1 } << 20); // more than one piece of the member
        for (Format const format : { Format::TextRows, Format::Own }) {
            // The own format gets the bytes as an archive member, read in pieces; text rows get
            // them directly.
            std::optional<TaskList> const tasks = read(format, format == Format::Own ? member(bytes) : bytes);
            ASSERT_TRUE(tasks);
            ASSERT_EQ(tasks->size(), expected->size());
            for (std::size_t i = 0; i < tasks->size(); ++i)
                ASSERT_EQ((*tasks)[i]->toCSVString(), (*expected)[i]->toCSVString()) << i;
        }
    }
}

} // namespace
