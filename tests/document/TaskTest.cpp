/*
 * Tests the one-line row format of Task: toCSVString writes depth, name, estimated, remaining,
 * completed hours and notes joined by "|", and fromCSVString reads such a row back into a task.
 * Fixed cases pin down defaults, field order, short and long rows, lenient number reading and
 * which rows are marked "~" after the depth and escaped. A random test then checks that any
 * written row reads back to the same task. The helpers build each expected value: a task read from
 * a row, the defaults, and text with its line ends as they come back.
 */
#include "document/Task.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <random>
#include <string>

namespace {

// Reads into a default task, so any field the row leaves out stays at its default.
Task readRow(std::string_view row)
{
    Task task;
    task.fromCSVString(row);
    return task;
}

void expectDefaults(Task const& task)
{
    EXPECT_EQ(task.TaskName, "");
    EXPECT_EQ(task.ID, 0);
    EXPECT_EQ(task.Notes, "");
    EXPECT_EQ(task.HoursCompleted, 0);
    EXPECT_EQ(task.HoursEstimated, 0);
    EXPECT_EQ(task.HoursRemaining, 0);
    EXPECT_EQ(task.Depth, 0);
}

// Turns "\r\n" and a lone "\r" into "\n", the form names and notes take after a round trip;
// "a\r\nb\rc" gives "a\nb\nc", while "\n\r" gives "\n\n".
std::string withLfLineEnds(std::string text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // The "\n" of a "\r\n" pair is skipped so the pair counts as one line end, not two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            result += '\n';
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

TEST(Task, NewTaskHasDefaultsAndAnEmptyRow)
{
    Task const task;
    expectDefaults(task);
    // Depth 0, an empty name, three zero amounts and empty notes; the ID is not part of the row.
    EXPECT_EQ(task.toCSVString(), "0||0|0|0|");
}

TEST(Task, RowFieldsInTheirOrder)
{
    Task task;
    task.Depth = 3;
    task.TaskName = "Write report";
    task.HoursEstimated = 1.5;
    task.HoursRemaining = 0.25;
    task.HoursCompleted = 2;
    task.Notes = "first";
    task.ID = 77;
    EXPECT_EQ(task.toCSVString(), "3|Write report|1.5|0.25|2|first");

    Task const copy = readRow(task.toCSVString());
    EXPECT_EQ(copy.Depth, 3);
    EXPECT_EQ(copy.TaskName, "Write report");
    EXPECT_EQ(copy.HoursEstimated, 1.5);
    EXPECT_EQ(copy.HoursRemaining, 0.25);
    EXPECT_EQ(copy.HoursCompleted, 2);
    EXPECT_EQ(copy.Notes, "first");
    // The ID is never written, so the copy keeps its default 0.
    EXPECT_EQ(copy.ID, 0);
}

TEST(Task, NotesLineEndsBecomeBackslashN)
{
    for (std::string_view lineEnd : { "\r", "\n", "\r\n" }) {
        Task task;
        task.Notes = "one" + std::string(lineEnd) + "two";
        // Each of the three line-end forms is written as backslash-n and read back as a single
        // "\n".
        EXPECT_EQ(task.toCSVString(), "0||0|0|0|one\\ntwo");
        EXPECT_EQ(readRow(task.toCSVString()).Notes, "one\ntwo");
    }
}

TEST(Task, RowsWithoutSeparatorSetNothing)
{
    // Each of these rows leaves every field at its default.
    for (std::string_view row : { "", "just a name", "12", "\\|" }) {
        SCOPED_TRACE(std::string(row));
        expectDefaults(readRow(row));
    }
    Task task;
    task.TaskName = "kept";
    task.Depth = 4;
    // A row without a separator leaves a task that already holds values as it was, not reset.
    task.fromCSVString("no separator");
    EXPECT_EQ(task.TaskName, "kept");
    EXPECT_EQ(task.Depth, 4);
}

TEST(Task, ShortRowsKeepTheMissingFields)
{
    Task const two = readRow("2|name");
    EXPECT_EQ(two.Depth, 2);
    EXPECT_EQ(two.TaskName, "name");
    EXPECT_EQ(two.HoursEstimated, 0);
    EXPECT_EQ(two.Notes, "");

    Task const five = readRow("1|n|3|4|5");
    EXPECT_EQ(five.HoursEstimated, 3);
    EXPECT_EQ(five.HoursRemaining, 4);
    EXPECT_EQ(five.HoursCompleted, 5);
    EXPECT_EQ(five.Notes, "");

    // Both parts are empty, and an empty depth reads as 0.
    Task const empty = readRow("|");
    expectDefaults(empty);
}

TEST(Task, PartsAfterTheSixthAreIgnored)
{
    Task const task = readRow("1|n|3|4|5|notes|extra|more|\\n");
    EXPECT_EQ(task.TaskName, "n");
    EXPECT_EQ(task.Notes, "notes");
    EXPECT_EQ(task.HoursCompleted, 5);
}

TEST(Task, ReadsNumbersLeniently)
{
    // Depth "2.9" truncates to 2, "abc" reads as 0, "&h10" as hexadecimal 16, and "1e999", beyond
    // any double, as 0.
    Task const task = readRow("2.9|n|abc|&h10|1e999|");
    EXPECT_EQ(task.Depth, 2);
    EXPECT_EQ(task.HoursEstimated, 0);
    EXPECT_EQ(task.HoursRemaining, 16);
    EXPECT_EQ(task.HoursCompleted, 0);
    // Truncation goes toward zero, and depths beyond 32 bits are clamped to INT_MAX or INT_MIN.
    EXPECT_EQ(readRow("-1.9|n").Depth, -1);
    EXPECT_EQ(readRow("99999999999|n").Depth, INT_MAX);
    EXPECT_EQ(readRow("-99999999999|n").Depth, INT_MIN);
}

// Rows stored without escapes read exactly as the plain format always read them: split at
// every "|", the name literal, every "\n" in the notes a line end.
TEST(Task, PlainRowsReadAsTheyAlwaysDid)
{
    struct Case {
        std::string_view row;
        std::string_view name;
        std::string_view notes;
        double completed;
    };
    // The last two show splitting at every "|": a notes part of "\|\\" ends after its backslash,
    // the rest falls into the ignored seventh part, and a "~" opening the name is kept literally.
    Case const cases[] = {
        { "0|\\\\server\\share|1|1|0|", "\\\\server\\share", "", 0 },
        { "0|C:\\|1|2|3|n", "C:\\", "n", 3 },
        { "1|C:\\new\\tasks|1|2|3|path C:\\temp\\nfirst\\nsecond", "C:\\new\\tasks", "path C:\\temp\nfirst\nsecond", 3 },
        { "0|a\\|1|2|3|x", "a\\", "x", 3 }, // "\|" is no escape in a plain row
        { "0|trailing\\|", "trailing\\", "", 0 },
        { "0|\\", "\\", "", 0 },
        { "0|x|0|0|0|end\\", "x", "end\\", 0 },
        { "0|x|0|0|0|a\\\\nb", "x", "a\\\nb", 0 }, // a backslash before a line end
        { "0|x|0|0|0|\\|\\\\", "x", "\\", 0 },
        { "0|~x|0|0|0|\\|", "~x", "\\", 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.row);
        Task const task = readRow(c.row);
        EXPECT_EQ(task.TaskName, c.name);
        EXPECT_EQ(task.Notes, c.notes);
        EXPECT_EQ(task.HoursCompleted, c.completed);
    }
}

// A task that the plain format cannot carry is written as an escaped row, marked after the
// depth digits; everything else is written as a plain row.
TEST(Task, EscapesOnlyRowsThatNeedIt)
{
    struct Case {
        std::string_view name;
        std::string_view notes;
        std::string_view row;
    };
    // Rows carrying a "|", or a backslash before "n" or "|", are marked "~" and escape "\", "|"
    // and line ends; "a|b\c" becomes "a\|b\\c". Backslashes before other letters and line ends
    // stay plain.
    Case const cases[] = {
        { "\\\\server\\share", "C:\\temp", "2|\\\\server\\share|0|0|0|C:\\temp" },
        { "plain", "one\r\ntwo\rthree", "2|plain|0|0|0|one\\ntwo\\nthree" },
        { "a|b\\c", "", "2~|a\\|b\\\\c|0|0|0|" },
        { "x", "typed \\n|\\", "2~|x|0|0|0|typed \\\\n\\|\\\\" },
        { "two\r\nlines", "", "2~|two\\nlines|0|0|0|" },
        { "x", "pipe | here", "2~|x|0|0|0|pipe \\| here" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.row);
        Task task;
        task.Depth = 2;
        task.TaskName = std::string(c.name);
        task.Notes = std::string(c.notes);
        EXPECT_EQ(task.toCSVString(), c.row);
        Task const copy = readRow(c.row);
        EXPECT_EQ(copy.Depth, 2);
        EXPECT_EQ(copy.TaskName, withLfLineEnds(task.TaskName));
        EXPECT_EQ(copy.Notes, withLfLineEnds(task.Notes));
    }
    // An escape that means nothing is kept as it stands.
    EXPECT_EQ(readRow("0~|a\\tb|0|0|0|c\\").TaskName, "a\\tb");
    EXPECT_EQ(readRow("0~|a\\tb|0|0|0|c\\").Notes, "c\\");
}

TEST(Task, TaskNameAsStringIndentsAndTrims)
{
    struct Case {
        std::int32_t depth;
        std::string_view name;
        std::string text;
    };
    // Each depth level indents by seven spaces, up to 700 at depth 100; negative depths indent not
    // at all. Leading blanks are trimmed and an inner tab shows as a space, while the trailing
    // space stays.
    Case const cases[] = {
        { 0, "Plan", "Plan" },
        { 1, "Plan", std::string(7, ' ') + "Plan" },
        { 2, "\tPlan", std::string(14, ' ') + "Plan" },
        { -1, "Plan", "Plan" },
        { INT_MIN, "Plan", "Plan" },
        { 0, " \t a\tb ", "a b " },
        { 100, "x", std::string(700, ' ') + "x" },
        { 101, "x", std::string(700, ' ') + "x" },
        { INT_MAX, "x", std::string(700, ' ') + "x" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.depth);
        Task task;
        task.Depth = c.depth;
        task.TaskName = std::string(c.name);
        EXPECT_EQ(task.TaskNameAsString(), c.text);
        // Only the shown text changes; the stored name does not.
        EXPECT_EQ(task.TaskName, c.name);
    }
}

TEST(Task, HoursTextIsTheDefaultNumberText)
{
    EXPECT_EQ(Task::HoursAsString(1.5), "1.5");
    EXPECT_EQ(Task::HoursAsString(0), "0");
    // The sum 0.1 + 0.2 still shows as "0.3", since the text keeps 15 significant digits.
    EXPECT_EQ(Task::HoursAsString(0.1 + 0.2), "0.3");
    EXPECT_EQ(Task::StringToHours("2.5"), 2.5);
    // A leading space is skipped and text after the number ignored, so "1d" is one hour, not a
    // day; empty text gives 0.
    EXPECT_EQ(Task::StringToHours(" 3h"), 3);
    EXPECT_EQ(Task::StringToHours("1d"), 1);
    EXPECT_EQ(Task::StringToHours(""), 0);
}

TEST(Task, RandomTasksReadBackEqual)
{
    std::mt19937_64 random(2024);
    // Pieces mix separators, backslash sequences, each line-end form, multibyte characters and a
    // lone 0xff byte, so names and notes hit every escape case.
    std::string_view const pieces[] = { "a", "Z", " ", "\t", "|", "||", "\\", "\\\\", "\\n", "\\|", "n", "\r", "\n",
        "\r\n", "\n\r", "é", "€", "😀", "日本", "\xff", "0", "-", "1e5", "\\r" };
    double const hours[] = { 0, -0.0, 1.5, -2.25, 0.1, 1.0 / 3.0, 1e308, -1e308, DBL_MAX, -DBL_MAX, DBL_MIN,
        5e-324, -5e-324, 123456.789, 1e-300 };
    std::int32_t const depths[] = { 0, 1, 2, -1, INT_MAX, INT_MIN, 100, 101 };
    auto text = [&] {
        std::string result;
        int const count = static_cast<int>(random() % 8);
        for (int i = 0; i < count; ++i)
            result += pieces[random() % std::size(pieces)];
        return result;
    };
    auto amount = [&] {
        if (random() % 2)
            return hours[random() % std::size(hours)];
        // Multiples of 1/64 between -15625 and 15625, which a double holds exactly.
        return (static_cast<double>(random() % 2000001) - 1000000.0) / 64.0;
    };
    for (int i = 0; i < 20000; ++i) {
        Task task;
        task.TaskName = text();
        task.Notes = text();
        task.HoursEstimated = amount();
        task.HoursRemaining = amount();
        task.HoursCompleted = amount();
        // Two times in three an edge depth, otherwise any 32-bit value.
        task.Depth = random() % 3 ? depths[random() % std::size(depths)] : static_cast<std::int32_t>(random());
        std::string const row = task.toCSVString();
        // A written row never holds a raw line end, whatever the name or notes contain.
        ASSERT_EQ(row.find_first_of("\r\n"), std::string::npos) << row;

        Task const copy = readRow(row);
        ASSERT_EQ(copy.TaskName, withLfLineEnds(task.TaskName)) << row;
        ASSERT_EQ(copy.Notes, withLfLineEnds(task.Notes)) << row;
        ASSERT_EQ(copy.Depth, task.Depth) << row;
        // Amounts keep their 15 significant digits.
        ASSERT_EQ(Task::HoursAsString(copy.HoursEstimated), Task::HoursAsString(task.HoursEstimated)) << row;
        ASSERT_EQ(Task::HoursAsString(copy.HoursRemaining), Task::HoursAsString(task.HoursRemaining)) << row;
        ASSERT_EQ(Task::HoursAsString(copy.HoursCompleted), Task::HoursAsString(task.HoursCompleted)) << row;
        // Writing the copy gives the very same row, so a row is stable after one round trip.
        ASSERT_EQ(copy.toCSVString(), row);
    }
}
