/*
 * Checks fw::TextInputStream, which splits text into lines, and fw::TextOutputStream, which holds
 * written text in memory and puts it in a file only when closed. linesOf drains an input stream
 * with readLine until atEnd, so each line-end case comes down to comparing two vectors. The output
 * tests read the file through test::contentOf before and after close, and also check a stream that
 * is never closed and streams with no usable target.
 */
#include "framework/files/TextStream.h"
#include "support/TempDir.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using test::contentOf;

// Reads lines until atEnd turns true; per the cases below, an empty text gives no lines and a
// final line end adds no empty line, so "a\n" gives just "a".
std::vector<std::string> linesOf(std::string text)
{
    fw::TextInputStream in(std::move(text));
    std::vector<std::string> lines;
    while (!in.atEnd())
        lines.push_back(in.readLine());
    return lines;
}

using Lines = std::vector<std::string>;

// Each of \n, \r\n and a lone \r ends one line, so "a\n\r" gives "a" and "" (two ends), and
// "a\r\r\n" gives the same from \r followed by \r\n. A leading byte order mark is dropped, and
// every other byte, valid UTF-8 or not, passes through unchanged.
TEST(TextInputStream, LineEnds)
{
    struct Case {
        std::string text;
        Lines lines;
    } const cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"\n", {""}},
        {"\r\n", {""}},
        {"a\n\n", {"a", ""}},
        {"a\n\r", {"a", ""}},
        {"a\r\r\n", {"a", ""}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\n\nx", {"", "", "x"}},
        {"\xEF\xBB\xBFkey=1\n", {"key=1"}},
        {"caf\xC3\xA9\t\xff\n", {"caf\xC3\xA9\t\xff"}},
    };
    // PrintToString shows a failing input with its control bytes escaped.
    for (Case const& c : cases)
        EXPECT_EQ(linesOf(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(TextInputStream, ReadLineAtEndAndReadAll)
{
    // readAll returns everything after the line readLine took; once at the end, both calls return
    // an empty string.
    fw::TextInputStream in("one\r\ntwo\nthree\n");
    EXPECT_EQ(in.readLine(), "one");
    EXPECT_EQ(in.readAll(), "two\nthree\n");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.readLine(), "");
    EXPECT_EQ(in.readAll(), "");
}

TEST(TextInputStream, OpensFiles)
{
    test::TempDir dir;
    // Written in binary so the \r\n reaches the file unchanged.
    std::ofstream(dir.file("in.txt"), std::ios::binary) << "x\r\ny";
    std::optional<fw::TextInputStream> in = fw::TextInputStream::open(fw::FolderItem(dir.file("in.txt")));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->readLine(), "x");
    EXPECT_EQ(in->readLine(), "y");
    EXPECT_TRUE(in->atEnd());
    // open gives an empty optional both for a file that does not exist and for a default
    // FolderItem.
    EXPECT_FALSE(fw::TextInputStream::open(fw::FolderItem(dir.file("missing"))));
    EXPECT_FALSE(fw::TextInputStream::open(fw::FolderItem()));
}

TEST(TextOutputStream, WritesLinesWithLineFeedsOnClose)
{
    test::TempDir dir;
    std::string const path = dir.file("out.txt");
    std::ofstream(path) << "old";
    {
        // Nothing reaches the file until close, which returns true once and false after that, and
        // a writeLine after close is dropped. write adds no line end, so "a" and "b" join into one
        // line, and each writeLine ends its line with a single \n.
        fw::TextOutputStream out = fw::TextOutputStream::create(fw::FolderItem(path));
        out.writeLine("Zeile 1 \xE2\x80\x94 ok");
        out.write("a");
        out.write("b");
        out.writeLine("");
        out.writeLine("");
        EXPECT_EQ(contentOf(path), "old") << "nothing reaches the file before close";
        EXPECT_TRUE(out.close());
        EXPECT_FALSE(out.close()) << "a closed stream writes nothing more";
        out.writeLine("late");
    }
    EXPECT_EQ(contentOf(path), "Zeile 1 \xE2\x80\x94 ok\nab\n\n");
    EXPECT_EQ(linesOf(contentOf(path)), (Lines{"Zeile 1 \xE2\x80\x94 ok", "ab", ""}));
}

TEST(TextOutputStream, WithoutCloseTheFileIsUntouched)
{
    test::TempDir dir;
    std::string const path = dir.file("out.txt");
    std::ofstream(path) << "old";
    {
        fw::TextOutputStream out(fw::FolderItem{path});
        out.writeLine("new");
    }
    // Destroying an unclosed stream keeps the old content.
    EXPECT_EQ(contentOf(path), "old");
    // A count of 1 shows the stream left no extra file beside out.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(TextOutputStream, FailuresAreReported)
{
    test::TempDir dir;
    // A default stream has nowhere to write, and a path inside a missing folder fails on close
    // without creating that folder; both failures come back only through close's result.
    fw::TextOutputStream nowhere;
    nowhere.writeLine("x");
    EXPECT_FALSE(nowhere.close());

    fw::TextOutputStream missingFolder(fw::FolderItem(dir.file("missing/out.txt")));
    missingFolder.writeLine("x");
    EXPECT_FALSE(missingFolder.close());
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

} // namespace
