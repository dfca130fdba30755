/*
 * Checks that the plain row-text format and the zipped format write tasks and read them back field
 * for field. The test names include names and notes with separators, escapes, line breaks and
 * bytes that are not UTF-8. Helpers build tasks, turn a vector into TaskRefs pointing into it, and
 * compare the tasks read against the ones written. The ZipBuilder helpers list, inflate and build
 * archives by hand, so tests can inspect the stored member and give the readers crafted or broken
 * files. The limit tests use MaxDocumentTasks and MaxDocumentBytes, and MemoryRise measures how
 * far memory grows while a zip bomb is refused.
 */
#include "document/CSVDocument.h"
#include "document/DocumentLimits.h"
#include "document/RowTexts.h"
#include "document/ZipCSVDocument.h"
#include "framework/zip/Zip.h"
#include "support/MemoryRise.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets every field but ID, because the readers are expected to give every task they read an ID of
// 0.
Task makeTask(int depth, std::string name, double estimated, double remaining, double completed, std::string notes)
{
    Task task;
    task.Depth = depth;
    task.TaskName = std::move(name);
    task.HoursEstimated = estimated;
    task.HoursRemaining = remaining;
    task.HoursCompleted = completed;
    task.Notes = std::move(notes);
    return task;
}

// Names and notes that a naive row text would break: separators, backslashes, typed "\n",
// line breaks, other scripts and bytes that are not UTF-8.
std::vector<Task> trickyTasks()
{
    // The number fields are tested too: depths include a negative value and the int maximum, and
    // hours include fractional, negative and 1e308 values, so printing and parsing must keep them
    // exact.
    return {
        makeTask(0, "Plan", 0.5, 0.25, 1.5, ""),
        makeTask(1, "a|b||c|", 1, 2, 3, "x|y|"),
        makeTask(2, "\\\\server\\share\\", 0.1, 0, 1e308, "C:\\"),
        makeTask(2, "typed \\n stays", 0, 0, 0, "line one\nline two\n\ntyped \\n too\\"),
        makeTask(-3, "Ünïcødé ✓ 漢字", -2.5, 0, 0, "emoji 🎉\nend"),
        makeTask(2147483647, "bytes \xff\xfe\x80 kept", 0, 0, 0, "\xc3 broken \xe2\x82"),
        makeTask(0, "", 0, 0, 0, ""),
        makeTask(1, "  leading blanks and\ttab  ", 7, 8, 9, "|"),
        makeTask(0, "name with\nline break", 0, 0, 0, "\\|\\n"),
    };
}

// Each ref points into the caller's vector, so that vector must outlive the refs and must not be
// resized while they are in use.
TaskRefs refsOf(std::vector<Task> const& tasks)
{
    TaskRefs refs;
    for (Task const& task : tasks)
        refs.push_back(&task);
    return refs;
}

// Compares the doubles exactly, so a writer that prints hours with too few digits fails here. The
// size check is an ASSERT, so the index loop never runs past the shorter list.
void expectSameTasks(TaskList const& read, std::vector<Task> const& written)
{
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        Task const& a = *read[i];
        Task const& b = written[i];
        EXPECT_EQ(a.Depth, b.Depth);
        EXPECT_EQ(a.TaskName, b.TaskName);
        EXPECT_EQ(a.Notes, b.Notes);
        EXPECT_EQ(a.HoursEstimated, b.HoursEstimated);
        EXPECT_EQ(a.HoursRemaining, b.HoursRemaining);
        EXPECT_EQ(a.HoursCompleted, b.HoursCompleted);
        // IDs are stored by neither format, so every task read must come back with ID 0.
        EXPECT_EQ(a.ID, 0);
    }
}

// Returns the inflated bytes of the archive's only member, or an empty string when there are no
// entries. Before that, it flags a listing that is invalid or holds a member count other than one.
std::string memberOf(std::string const& archive)
{
    test::ZipListing const listing = test::listZip(archive);
    EXPECT_TRUE(listing.valid);
    EXPECT_EQ(listing.entries.size(), 1u);
    return listing.entries.empty() ? "" : test::rawInflate(listing.entries[0].data);
}

// Builds a one-member archive with the given text deflated, so a test can hand-write the member
// text the reader sees.
std::string archiveWithMember(std::string name, std::string_view rows)
{
    return test::zipArchive({ test::deflatedMember(std::move(name), rows) });
}

TEST(TextRows, RoundTripTrickyTasks)
{
    std::vector<Task> const tasks = trickyTasks();
    std::optional<TaskList> const read = CSVDocument::Read(CSVDocument::Write(refsOf(tasks)));
    ASSERT_TRUE(read);
    expectSameTasks(*read, tasks);
}

TEST(TextRows, PutALineFeedAfterEveryRow)
{
    std::vector<Task> const tasks = { makeTask(0, "a", 1, 0, 0, ""), makeTask(1, "b", 0, 0, 0, "n") };
    // Every row ends in a line feed, the last one included, and an empty list writes the empty
    // string rather than a lone line feed.
    EXPECT_EQ(CSVDocument::Write(refsOf(tasks)), tasks[0].toCSVString() + "\n" + tasks[1].toCSVString() + "\n");
    EXPECT_EQ(CSVDocument::Write({}), "");
}

TEST(TextRows, ReadLinesEndedByLfOrCrLf)
{
    struct Case {
        char const* text;
        std::vector<std::string> names;
    };
    // Lines split on LF, with a CR just before the LF dropped, and a final unterminated line still
    // counts as a row. So "" gives no rows, "\n" gives one blank row, and an empty line anywhere
    // before the end is a blank task.
    Case const cases[] = {
        { "", {} },
        { "\n", { "" } },
        { "0|a\n0|b\n", { "a", "b" } },
        { "0|a\n0|b", { "a", "b" } },           // the last line needs no line end
        { "0|a\r\n0|b\r\n", { "a", "b" } },     // edited on another system
        { "0|a\r\n0|b", { "a", "b" } },
        { "0|a\n\n0|b\n", { "a", "", "b" } },   // a blank line is a blank task
        { "0|a\r\n\r\n", { "a", "" } },
        { "0|a\n\n", { "a", "" } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<TaskList> const read = CSVDocument::Read(c.text);
        ASSERT_TRUE(read);
        std::vector<std::string> names;
        for (auto const& task : *read)
            names.push_back(task->TaskName);
        EXPECT_EQ(names, c.names);
    }
}

TEST(TextRows, CrLfDoesNotGrowTheNotes)
{
    // Fields run depth, name, estimated, remaining, completed, notes. A kept CR would end up in
    // the notes as "first\nsecond\r", and the typed \n in the text decodes to a real line break.
    std::optional<TaskList> const read = CSVDocument::Read("0|a|1|2|3|first\\nsecond\r\n");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->at(0)->Notes, "first\nsecond");
    EXPECT_EQ(read->at(0)->HoursCompleted, 3);
}

// A large file is read in parts; every line reads the same wherever the parts meet.
TEST(TextRows, LargeFilesReadEveryLineInOrder)
{
    std::string text;
    // Rows with i % 7 == 3 are blank, and line ends mix CR LF and LF. For example, i = 3 adds a
    // bare CR LF and i = 11 a full row ending in LF, so part boundaries can fall on each kind of
    // row.
    for (int i = 0; i < 100'000; ++i) {
        if (i % 7 == 3)
            text += i % 2 ? "\r\n" : "\n"; // a blank row
        else
            text += "1|Task " + std::to_string(i) + "|1|2|3|n" + (i % 11 ? "\r\n" : "\n");
    }
    std::optional<TaskList> const read = CSVDocument::Read(text);
    ASSERT_TRUE(read);
    // Blank rows are tasks, so the count is the full 100,000.
    ASSERT_EQ(read->size(), 100'000u);
    for (int i = 0; i < 100'000; ++i) {
        Task const& task = *(*read)[static_cast<std::size_t>(i)];
        ASSERT_EQ(task.TaskName, i % 7 == 3 ? "" : "Task " + std::to_string(i)) << i;
        ASSERT_EQ(task.Notes, i % 7 == 3 ? "" : "n") << i;
    }
}

// A large document is written in runs on several threads; the runs must join into exactly
// the text written row by row, at every run boundary and with either kind of line end.
TEST(TextRows, LargeDocumentsAreWrittenExactlyAsRowByRow)
{
    std::vector<Task> const tricky = trickyTasks();
    std::vector<Task> tasks;
    // 70,001 rows cycle through the tricky tasks, so the separators, escapes and line breaks recur
    // throughout the text.
    for (int i = 0; i < 70'001; ++i)
        tasks.push_back(tricky[static_cast<std::size_t>(i) % tricky.size()]);
    TaskRefs refs = refsOf(tasks);
    refs[40'000] = nullptr; // Written as a blank task.
    // LfBetween puts a line feed only between rows, with none after the last row; LfAfter puts one
    // after every row. The expected text below is built the same way.
    for (LineEnds const lineEnds : { LineEnds::LfBetween, LineEnds::LfAfter }) {
        std::string expected;
        Task const blank;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (i > 0 && lineEnds == LineEnds::LfBetween)
                expected += '\n';
            expected += (refs[i] ? *refs[i] : blank).toCSVString();
            if (lineEnds == LineEnds::LfAfter)
                expected += '\n';
        }
        // Comparing with == inside EXPECT_TRUE reports a failure without printing both
        // multi-megabyte strings.
        EXPECT_TRUE(WriteRowTexts(refs, lineEnds) == expected);
    }
}

TEST(TextRows, RefuseMoreRowsThanADocumentHolds)
{
    // Each line feed is one blank row, so MaxDocumentTasks + 1 of them is one row past the limit
    // and Read must return no value.
    EXPECT_FALSE(CSVDocument::Read(std::string(MaxDocumentTasks + 1, '\n')));
}

TEST(OwnFormat, RoundTripsTrickyTasks)
{
    std::vector<Task> const tasks = trickyTasks();
    // The current time is passed as the save time. Write returns no value when it fails.
    std::optional<std::string> const archive = ZipCSVDocument::Write(refsOf(tasks), std::time(nullptr));
    ASSERT_TRUE(archive);
    std::optional<TaskList> const read = ZipCSVDocument::Read(*archive);
    ASSERT_TRUE(read);
    expectSameTasks(*read, tasks);
}

// A reader refuses row text with a NUL, so a NUL pasted into a task must not make the saved
// file one that cannot be opened again: it is left out, and the rest of the text kept.
TEST(BothFormats, LeaveOutNulsSoTheFileReopens)
{
    using namespace std::string_literals;
    std::vector<Task> const tasks = { makeTask(0, "a\0b"s, 1, 1, 0, "line\0\nnext|\0"s),
                                      makeTask(1, "\0"s, 0, 0, 0, "\0\0"s) };
    // Each NUL is dropped and the text around it kept, so a name that was only a NUL becomes
    // empty, while the line feed and separator in the notes survive.
    std::vector<Task> const expected = { makeTask(0, "ab", 1, 1, 0, "line\nnext|"), makeTask(1, "", 0, 0, 0, "") };

    std::string const rows = CSVDocument::Write(refsOf(tasks));
    // The written text must hold no NUL at all; reading back correctly is not enough.
    EXPECT_EQ(rows.find('\0'), std::string::npos);
    std::optional<TaskList> const fromRows = CSVDocument::Read(rows);
    ASSERT_TRUE(fromRows);
    expectSameTasks(*fromRows, expected);

    std::optional<std::string> const archive = ZipCSVDocument::Write(refsOf(tasks), 0);
    ASSERT_TRUE(archive);
    std::optional<TaskList> const fromArchive = ZipCSVDocument::Read(*archive);
    ASSERT_TRUE(fromArchive);
    expectSameTasks(*fromArchive, expected);
}

TEST(OwnFormat, StoresTheRowsJoinedByLfInOneCommentedMember)
{
    std::vector<Task> const tasks = { makeTask(0, "one", 1, 0, 0, ""), makeTask(1, "two", 2, 0, 0, "n"),
                                      makeTask(1, "three", 0, 0, 0, "") };
    // A fixed save time lets the member's DOS date and time be compared exactly.
    std::time_t const saveStarted = 1'700'000'000;
    std::optional<std::string> const archive = ZipCSVDocument::Write(refsOf(tasks), saveStarted);
    ASSERT_TRUE(archive);
    test::ZipListing const listing = test::listZip(*archive);
    ASSERT_TRUE(listing.valid);
    EXPECT_EQ(listing.comment, "");
    ASSERT_EQ(listing.entries.size(), 1u);
    test::ZipEntry const& entry = listing.entries[0];
    EXPECT_EQ(entry.name, "tallysheet.csv");
    EXPECT_EQ(entry.comment, "Olverton data file");
    // Method 8 is deflate. The member has no extra fields in either header, and the comment is on
    // the member, not the archive.
    EXPECT_EQ(entry.method, 8);
    EXPECT_EQ(entry.centralExtraLength + entry.localExtraLength, 0);
    EXPECT_EQ(entry.date, fw::dosDateTime(saveStarted).date);
    EXPECT_EQ(entry.time, fw::dosDateTime(saveStarted).time);
    // The member holds the rows joined by LF with nothing after the last one, unlike
    // CSVDocument::Write, which ends every row.
    EXPECT_EQ(test::rawInflate(entry.data),
              tasks[0].toCSVString() + "\n" + tasks[1].toCSVString() + "\n" + tasks[2].toCSVString());
}

TEST(OwnFormat, AnEmptyDocumentIsAnEmptyMemberAndReopensEmpty)
{
    // An empty document stores an empty member, which reads back as no tasks; a lone "\n" would
    // read back as one blank task.
    std::optional<std::string> const archive = ZipCSVDocument::Write({}, 0);
    ASSERT_TRUE(archive);
    EXPECT_EQ(memberOf(*archive), "");
    std::optional<TaskList> const read = ZipCSVDocument::Read(*archive);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->empty());
}

TEST(OwnFormat, EveryLineEndButTheLastStartsARow)
{
    struct Case {
        char const* member;
        std::vector<std::string> names;
    };
    // A final line end closes the last row rather than starting a new one, so "0|a" and "0|a\n"
    // both read as one row, and "\n" reads as one blank row.
    Case const cases[] = {
        { "0|a", { "a" } },
        { "0|a\n0|b", { "a", "b" } },
        { "0|a\n", { "a" } },
        { "0|a\n\n", { "a", "" } },
        { "\n", { "" } },
        { "0|a\n\n0|b", { "a", "", "b" } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.member);
        std::optional<TaskList> const read = ZipCSVDocument::Read(archiveWithMember("tallysheet.csv", c.member));
        ASSERT_TRUE(read);
        std::vector<std::string> names;
        for (auto const& task : *read)
            names.push_back(task->TaskName);
        EXPECT_EQ(names, c.names);
    }
}

TEST(OwnFormat, FindsTheMemberIgnoringCaseAndIgnoresOthers)
{
    // Only a root-level member whose name matches without regard to case is read. The decoy in a
    // folder is stored rather than deflated and is still skipped.
    std::string const archive = test::zipArchive({
        test::deflatedMember("readme.txt", "0|not a task"),
        test::deflatedMember("TallySheet.CSV", "0|first\n1|second"),
        test::storedMember("extra/tallysheet.csv", "0|elsewhere"),
    });
    std::optional<TaskList> const read = ZipCSVDocument::Read(archive);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(read->at(0)->TaskName, "first");
    EXPECT_EQ(read->at(1)->Depth, 1);
}

TEST(OwnFormat, ReadsLargeDocumentsWhole)
{
    // Far beyond the first megabyte of the member, where a single read would stop.
    std::vector<Task> tasks;
    // The size check below confirms the member passes two million bytes, so a reader that stopped
    // early would lose rows and fail the comparison.
    for (int i = 0; i < 60'000; ++i)
        tasks.push_back(makeTask(i % 5, "Task number " + std::to_string(i), i * 0.5, 1, 2,
                                 i % 2 ? "Notes for the task\nwith a second line" : ""));
    std::optional<std::string> const archive = ZipCSVDocument::Write(refsOf(tasks), 0);
    ASSERT_TRUE(archive);
    EXPECT_GT(memberOf(*archive).size(), 2'000'000u);
    std::optional<TaskList> const read = ZipCSVDocument::Read(*archive);
    ASSERT_TRUE(read);
    expectSameTasks(*read, tasks);
}

TEST(OwnFormat, RefusesBrokenFiles)
{
    std::vector<Task> const tasks = trickyTasks();
    // .value() throws if the write fails, which ends the test before any case runs.
    std::string const good = ZipCSVDocument::Write(refsOf(tasks), 0).value();
    std::string const rows = memberOf(good);
    test::RawMember wrongCrc = test::deflatedMember("tallysheet.csv", rows);
    // Flipping one bit of the stored CRC leaves the deflated data intact, so only checking the
    // inflated bytes against the CRC can catch it.
    wrongCrc.crc ^= 0x8000;
    test::RawMember encrypted = test::storedMember("tallysheet.csv", rows);
    // Flag bit 0 marks a member as encrypted. The data is still plain stored text, so the refusal
    // must come from the flag alone.
    encrypted.flags = 1;

    struct Case {
        char const* what;
        std::string archive;
    };
    // Read must return no value in every case, including a name in a folder or above the root, and
    // a plain 'P' text one byte past MaxDocumentBytes.
    Case const cases[] = {
        { "empty file", "" },
        { "not an archive", rows },
        { "truncated archive", good.substr(0, good.size() - 10) },
        { "archive cut in half", good.substr(0, good.size() / 2) },
        { "missing member", archiveWithMember("tallysheet.txt", rows) },
        { "member outside the archive's folder", archiveWithMember("../tallysheet.csv", rows) },
        { "member in a folder", archiveWithMember("data/tallysheet.csv", rows) },
        { "data failing its check", test::zipArchive({ wrongCrc }) },
        { "encrypted member", test::zipArchive({ encrypted }) },
        { "too many rows", archiveWithMember("tallysheet.csv", std::string(MaxDocumentTasks + 1, '\n')) },
        { "file beyond the limit", std::string(MaxDocumentBytes + 1, 'P') },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ZipCSVDocument::Read(c.archive));
    }
}

TEST(OwnFormat, RefusesABombWithinBoundedMemory)
{
    // This member inflates to 2^30 zero bytes (1 GiB); the reader must refuse it while memory
    // grows by less than 300 MiB.
    std::string const bomb = test::zipArchive({ test::zeroBomb("tallysheet.csv", 1u << 30) });
    test::MemoryRise const rise;
    EXPECT_FALSE(ZipCSVDocument::Read(bomb));
    // When bytesOrSkip gives no value, the memory bound is not checked here.
    if (std::optional<std::size_t> const bytes = rise.bytesOrSkip()) {
        EXPECT_LT(*bytes, std::size_t { 300 } << 20);
    }
}

} // namespace
