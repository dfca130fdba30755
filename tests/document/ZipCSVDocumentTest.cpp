#include "document/DocumentLimits.h"
#include "document/RowTexts.h"
#include "document/ZipCSVDocument.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

// A large document's rows are parsed while its member inflates, piece by piece; these tests
// hold that to reading the whole member first.
namespace {

std::string archiveWithRows(std::string_view rows)
{
    return test::zipArchive({ test::deflatedMember("tallysheet.csv", rows) });
}

// Rows of many lengths and kinds: plain and escaped rows, CR inside rows and at their ends,
// empty rows, rows without separators and a few rows longer than a piece, so that the pieces
// end in every kind of place.
std::string variedRows(int count)
{
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1'103'515'245u + 12'345u;
        return (seed >> 8) % below;
    };
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '\n';
        switch (next(8)) {
        case 0:
            break; // an empty row
        case 1:
            text += std::to_string(i % 6) + "~|esc\\|aped " + std::to_string(i) + "|1.5|0|2|line\\none\\\\|x\\|y";
            break;
        case 2:
            text += "1|carriage\r|2|3|4|notes\r";
            break;
        case 3:
            text += "no separators " + std::to_string(i) + "\r";
            break;
        default: {
            text += std::to_string(i % 5) + "|Task " + std::to_string(i) + "|" + std::to_string(next(100)) + "|0.25|1|";
            text.append(next(300), static_cast<char>('a' + i % 26));
            if (next(4) == 0)
                text += "\\nsecond line";
        }
        }
        if (i % 15'000 == 7'000)
            text.append(700'000, 'L'); // longer than several pieces
    }
    return text;
}

void expectSameTasks(TaskList const& read, TaskList const& expected)
{
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Task const& a = *read[i];
        Task const& b = *expected[i];
        bool const same = a.Depth == b.Depth && a.TaskName == b.TaskName && a.Notes == b.Notes
            && a.HoursEstimated == b.HoursEstimated && a.HoursRemaining == b.HoursRemaining
            && a.HoursCompleted == b.HoursCompleted;
        ASSERT_TRUE(same) << "row " << i << ": " << a.TaskName << " / " << b.TaskName;
    }
}

TEST(RowCount, IsOneMoreThanTheLfsWhereverTheyFall)
{
    // Lengths around the counter's blocks of 32 and 8160 bytes.
    for (std::size_t size : { 0, 1, 31, 32, 33, 8159, 8160, 8161, 8192, 100'003 }) {
        for (std::size_t step : { 1, 7, 32, 255, 256 }) {
            SCOPED_TRACE(testing::Message() << size << " bytes, LF every " << step);
            std::string text(size, 'x');
            for (std::size_t i = step - 1; i < size; i += step)
                text[i] = '\n';
            if (size > 0)
                text.back() = '\n';
            auto const lfs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
            EXPECT_EQ(CountRows(text), lfs + 1);
            // A CR before an LF joins it in one line end; a CR before anything else is one.
            std::string withCr = text;
            std::size_t lineEnds = lfs;
            for (std::size_t i = step / 2; i < size; i += step)
                if (withCr[i] != '\n' && (i + 1 == size || withCr[i + 1] != '\r')) {
                    withCr[i] = '\r';
                    lineEnds += i + 1 < size && withCr[i + 1] == '\n' ? 0 : 1;
                }
            EXPECT_EQ(CountRows(withCr), lineEnds + 1);
        }
    }
}

TEST(OwnFormatPieces, NeverSplitACrLf)
{
    // Rows of two bytes, each ended by CR LF or by a lone CR: wherever the pieces end, some
    // line end falls across the edge of a piece.
    for (char const* lineEnd : { "\r\n", "\r" }) {
        for (std::size_t offset : { 0, 1, 2 }) {
            SCOPED_TRACE(testing::Message() << offset << (lineEnd[1] ? " CR LF" : " CR"));
            std::string rows(offset, 'x');
            for (int i = 0; i < 700'000; ++i)
                (rows += "0|") += lineEnd;
            std::optional<TaskList> const read = ZipCSVDocument::Read(archiveWithRows(rows));
            ASSERT_TRUE(read);
            // The line end after the last row starts no further one.
            EXPECT_EQ(read->size(), 700'000u);
            EXPECT_EQ(std::count_if(read->begin(), read->end(), [](auto const& task) { return task->TaskName.empty(); }),
                      700'000);
        }
    }
}

TEST(OwnFormatPieces, ReadTheSameTasksAsTheWholeMember)
{
    std::string const rows = variedRows(45'000);
    ASSERT_GT(rows.size(), std::size_t { 4 } << 20); // many pieces
    struct Case {
        char const* what;
        std::string rows;
    };
    // Past the rows parsed while the member inflates, the rest wait for its end.
    std::string manyRows = rows;
    for (int i = 0; i < 300'000; ++i)
        manyRows += (i % 3 ? "\n1|r" : "\n2~|e\\|") + std::to_string(i % 1000);
    Case const cases[] = {
        { "more rows than are parsed while inflating", manyRows + "\n" + rows },
        { "last row ended by nothing", rows },
        { "LF as the last byte", rows + "\n" },
        { "CR as the last byte", rows + "\r" },
        { "CR LF as the last bytes", rows + "\r\n" },
        { "an empty row, then CR as the last byte", rows + "\n\r" },
        { "an empty row, then LF as the last byte", rows + "\n\n" },
        { "long row at the end", rows + "\n" + std::string(600'000, 'z') },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<TaskList> const whole = ReadRowTexts(c.rows, LineEnds::LfAfter);
        ASSERT_TRUE(whole);
        std::optional<TaskList> const read = ZipCSVDocument::Read(archiveWithRows(c.rows));
        ASSERT_TRUE(read);
        expectSameTasks(*read, *whole);
    }
    // A member edited elsewhere often ends in a line end: it ends the last row, as in text rows.
    std::optional<TaskList> const read = ZipCSVDocument::Read(archiveWithRows(rows + "\n"));
    ASSERT_TRUE(read);
    std::optional<TaskList> const unended = ReadRowTexts(rows, LineEnds::LfBetween);
    ASSERT_EQ(read->size(), unended->size());
    EXPECT_EQ(read->back()->TaskName, unended->back()->TaskName);
}

TEST(OwnFormatPieces, RefuseAMemberThatFailsAfterManyGoodPieces)
{
    std::string const rows = variedRows(45'000);
    test::RawMember wrongCrc = test::deflatedMember("tallysheet.csv", rows);
    wrongCrc.crc ^= 0x2000;
    test::RawMember garbledLate = test::deflatedMember("tallysheet.csv", rows);
    for (std::size_t i = garbledLate.data.size() * 19 / 20; i < garbledLate.data.size(); i += 3)
        garbledLate.data[i] = static_cast<char>(garbledLate.data[i] ^ 0x33);
    test::RawMember cutShort = test::deflatedMember("tallysheet.csv", rows);
    cutShort.data.resize(cutShort.data.size() * 9 / 10);

    for (test::RawMember const& member : { wrongCrc, garbledLate, cutShort }) {
        SCOPED_TRACE(member.data.size());
        EXPECT_FALSE(ZipCSVDocument::Read(test::zipArchive({ member })));
    }
}

TEST(OwnFormatPieces, RefuseAMemberBeyondTheLimitOfManyRows)
{
    // Rows of few tasks' worth but many bytes: the bytes, not the rows, pass the limit.
    std::string row(3'999, '0');
    row += "|x\n";
    std::string rows;
    rows.reserve(MaxDocumentBytes + row.size());
    while (rows.size() <= MaxDocumentBytes)
        rows += row;
    std::string const archive = test::zipArchive({ test::deflatedMember("tallysheet.csv", rows) });
    std::string().swap(rows);
    EXPECT_FALSE(ZipCSVDocument::Read(archive));
}

TEST(OwnFormatPieces, HoldToTheLimitOfRows)
{
    // Each line end ends a blank row, the last one too.
    std::optional<TaskList> const atTheLimit = ZipCSVDocument::Read(archiveWithRows(std::string(MaxDocumentTasks, '\n')));
    ASSERT_TRUE(atTheLimit);
    EXPECT_EQ(atTheLimit->size(), MaxDocumentTasks);
    EXPECT_FALSE(ZipCSVDocument::Read(archiveWithRows(std::string(MaxDocumentTasks + 1, '\n'))));
    EXPECT_FALSE(ZipCSVDocument::Read(archiveWithRows(std::string(MaxDocumentTasks, '\n') + "0|")));
    EXPECT_FALSE(ZipCSVDocument::Read(archiveWithRows(std::string(MaxDocumentTasks * 3, '\n'))));
}

} // namespace
