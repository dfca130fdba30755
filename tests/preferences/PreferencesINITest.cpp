/*
 * Tests PreferencesINI, which keeps settings in the map INI_Data under keys built by Real_Key from
 * a section and a key, and reads and writes that map as one INI file. Each Preferences fixture
 * gets a fresh temporary folder and a store bound to prefs.ini inside it. loaded writes given text
 * and loads it, and saved saves and returns the file's text. The tests cover key normalising, how
 * each value type becomes text and back, how Get stores defaults, which lines Load accepts, the
 * exact layout Save writes, and that a failed save keeps the old file.
 */
#include "files/FullDisk.h"
#include "preferences/Base64.h"
#include "preferences/PreferencesINI.h"
#include "support/TempDir.h"
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using test::contentOf;
using test::namesIn;

using Entries = std::map<std::string, std::string>;


// Binary mode writes CR characters and line ends in the test texts to disk unchanged.
void writeFile(std::string const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}


class Preferences : public testing::Test {
protected:
    test::TempDir dir;
    // Members initialise in declaration order, so dir exists before path is taken from it, and
    // path exists before prefs is bound to it.
    std::string const path = dir.file("prefs.ini");
    PreferencesINI prefs{fw::FolderItem(path)};

    // EXPECT is used here because gtest's ASSERT macros only work in functions returning void. A
    // failed Load still returns the map for the caller to compare.
    Entries loaded(std::string const& fileContent)
    {
        writeFile(path, fileContent);
        EXPECT_TRUE(prefs.Load());
        return prefs.INI_Data;
    }
    std::string saved()
    {
        EXPECT_TRUE(prefs.Save());
        return contentOf(path);
    }
};

TEST_F(Preferences, KeysIgnoreCaseAndSurroundingSpace)
{
    // Real_Key trims both parts, upper-cases the section, lower-cases the key and joins them with
    // a slash. A slash inside the key is kept, and two empty parts leave just the slash.
    EXPECT_EQ(PreferencesINI::Real_Key("  ui ", " WIDTH\t"), "UI/width");
    EXPECT_EQ(PreferencesINI::Real_Key("Ui", "Sub/Key"), "UI/sub/key");
    EXPECT_EQ(PreferencesINI::Real_Key("", ""), "/");

    prefs.Put(" ui ", "WIDTH", 1024);
    EXPECT_EQ(prefs.Get("UI", "Width", 800), 1024);
    EXPECT_EQ(prefs.INI_Data, (Entries{{"UI/width", "1024"}}));
    prefs.Put("UI", "width", "  spaced value ");
    EXPECT_EQ(prefs.Get("ui", " Width", ""), "  spaced value ") << "values are kept as put";
}

TEST_F(Preferences, StringGetStoresTheTrimmedDefault)
{
    // A missing key returns the default exactly as given but stores it trimmed, so a later Get
    // with another default reads the stored word.
    EXPECT_EQ(prefs.Get("S", "word", "  word  "), "  word  ");
    EXPECT_EQ(prefs.INI_Data, (Entries{{"S/word", "word"}}));
    EXPECT_EQ(prefs.Get("S", "word", "other"), "word");

    // A default that trims to nothing is returned but not stored, which leaves only S/word in the
    // map.
    EXPECT_EQ(prefs.Get("S", "blank", " \t"), " \t");
    EXPECT_EQ(prefs.Get("S", "empty", std::string()), "");
    EXPECT_EQ(prefs.INI_Data.size(), 1u) << "a blank default stores nothing";
}

TEST_F(Preferences, BooleanTexts)
{
    // Missing booleans store their default as True or False, with a capital first letter.
    EXPECT_TRUE(prefs.Get("UI", "ShowNotes", true));
    EXPECT_FALSE(prefs.Get("UI", "ShowToolbar", false));
    EXPECT_EQ(prefs.INI_Data, (Entries{{"UI/shownotes", "True"}, {"UI/showtoolbar", "False"}}));

    struct Case {
        char const* stored;
        bool value;
    } const cases[] = {{"True", true}, {"TRUE", true}, {"tRuE", true}, {"False", false}, {"yes", false},
                       {"1", false},   {"on", false},  {"", false},     {" true", false}};
    // Each default is the opposite of the expected value. Only the word true in any letter case
    // reads as true; yes, 1, on, empty text and a leading space read as false, not as the default.
    for (Case const& c : cases) {
        prefs.Put("UI", "flag", c.stored);
        EXPECT_EQ(prefs.Get("UI", "flag", !c.value), c.value) << c.stored;
    }
}

TEST_F(Preferences, NumberTexts)
{
    // A missing integer stores its default as decimal text.
    EXPECT_EQ(prefs.Get("UI", "Split", 250), 250);
    EXPECT_EQ(prefs.INI_Data["UI/split"], "250");

    struct IntCase {
        char const* stored;
        std::int32_t value;
    } const ints[] = {{"12.9", 12},         {"-12.9", -12},    {"&hFF", 255}, {"  42", 42},
                      {"abc", 0},           {"", 0},           {"7px", 7},    {"1e300", 2147483647},
                      {"-1e300", -2147483647 - 1}, {"NaN", 0}, {"1e999", 0}};
    // The default is -1 and no case returns it. A fraction is cut towards zero, &h reads as hex,
    // and leading spaces and trailing letters are ignored. 1e300 and -1e300 clamp to the int32
    // limits, and non-numbers, NaN and 1e999 read as 0.
    for (IntCase const& c : ints) {
        prefs.Put("N", "i", c.stored);
        EXPECT_EQ(prefs.Get("N", "i", -1), c.value) << c.stored;
    }

    // Doubles from 1e-300 up to the largest finite value must come back unchanged, so the stored
    // text carries enough digits for an exact round trip.
    for (double value : {0.1, -2.5, 1e-300, 1.7976931348623157e308, 123456789.125}) {
        prefs.Put("N", "d", value);
        EXPECT_EQ(prefs.Get("N", "d", 0.0), value) << prefs.INI_Data["N/d"];
    }
    prefs.Put("N", "d", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(prefs.Get("N", "d", 1.0), 0.0) << "stored texts never read as NaN";

    for (float value : {0.1f, -3.75f, FLT_MAX, FLT_MIN}) {
        prefs.Put("N", "f", value);
        EXPECT_EQ(prefs.Get("N", "f", 0.0f), value) << prefs.INI_Data["N/f"];
    }
    // Floats also round-trip exactly. Text beyond float range clamps to plus or minus FLT_MAX
    // instead of becoming infinity.
    prefs.Put("N", "f", "1e300");
    EXPECT_EQ(prefs.Get("N", "f", 0.0f), FLT_MAX);
    prefs.Put("N", "f", "-1e300");
    EXPECT_EQ(prefs.Get("N", "f", 0.0f), -FLT_MAX);
}

TEST_F(Preferences, ColorTexts)
{
    // A colour is stored as &h and six upper-case hex digits taken from its first three fields.
    // The fourth field is neither written nor read, so it comes back as 0: {1, 0xAB, 255, 200}
    // gives &h01ABFF.
    prefs.Put("C", "c", PreferencesINI::Color{1, 0xAB, 255, 200});
    EXPECT_EQ(prefs.INI_Data["C/c"], "&h01ABFF");
    EXPECT_EQ(prefs.Get("C", "c", PreferencesINI::Color{}), (PreferencesINI::Color{1, 0xAB, 255, 0}));

    // A missing colour stores its default the same way: 10, 20, 30 become &h0A141E, and the 40 is
    // dropped.
    EXPECT_EQ(prefs.Get("C", "missing", PreferencesINI::Color{10, 20, 30, 40}), (PreferencesINI::Color{10, 20, 30, 0}));
    EXPECT_EQ(prefs.INI_Data["C/missing"], "&h0A141E");

    struct Case {
        char const* stored;
        PreferencesINI::Color color;
    } const cases[] = {{"&hff8000", {255, 128, 0, 0}}, {"&h1", {1, 0, 0, 0}}, {"&hzzyyxx", {0, 0, 0, 0}},
                       {"garbage!", {0, 10, 14, 0}},
                       {"", {0, 0, 0, 0}},             {"&h-1-1-1", {0, 0, 0, 0}}};
    // The default {9, 9, 9, 9} never comes back; even malformed text yields a parsed colour whose
    // fourth field is 0.
    for (Case const& c : cases) {
        prefs.Put("C", "c", c.stored);
        EXPECT_EQ(prefs.Get("C", "c", PreferencesINI::Color{9, 9, 9, 9}), c.color) << c.stored;
    }
}

TEST_F(Preferences, FolderItemsReadBackAsTheSameFile)
{
    test::ScopedXdgHome places;
    fw::FolderItem const file("/home/ann/Plan f\xC3\xBCr M\xC3\xA4rz = 1.larkspan");
    // A folder item is stored as the Base64 of its native path, which contains only Base64
    // characters and so is unaffected by the trimming Load applies to values.
    prefs.Put("Files", "Last", file);
    EXPECT_EQ(DecodeBase64(prefs.INI_Data["FILES/last"]), file.nativePath());
    EXPECT_EQ(prefs.Get("Files", "Last", fw::FolderItem("/other")), file);

    // A missing item stores its default, encoded the same way.
    EXPECT_EQ(prefs.Get("Files", "Missing", file), file);
    EXPECT_EQ(prefs.INI_Data["FILES/missing"], EncodeBase64(file.nativePath()));

    struct Case {
        std::string stored;
        fw::FolderItem item;
    } const cases[] = {
        {"not base64!", {}},
        {"Zg", {}},
        {"", {}},
        {EncodeBase64(std::string("/a\0b", 4)), {}},
        {EncodeBase64("notes.txt"), fw::FolderItem(places.desktop() + "/notes.txt")},
    };
    // Each case returns a null item instead of the default when the text does not decode, decodes
    // empty or holds a zero byte. A relative path decodes to that file in the folder
    // places.desktop() names.
    for (Case const& c : cases) {
        prefs.Put("Files", "Stored", c.stored);
        EXPECT_EQ(prefs.Get("Files", "Stored", file), c.item) << c.stored;
    }

    // A null item is stored as empty text and reads back null, and a null default is not stored at
    // all.
    prefs.Put("Files", "Null", fw::FolderItem());
    EXPECT_EQ(prefs.INI_Data["FILES/null"], "");
    EXPECT_TRUE(prefs.Get("Files", "Null", file).isNull());
    EXPECT_TRUE(prefs.Get("Files", "NullDefault", fw::FolderItem()).isNull());
    EXPECT_EQ(prefs.INI_Data.count("FILES/nulldefault"), 0u);
}

TEST_F(Preferences, RemoveAndClear)
{
    prefs.Put("A", "x", "1");
    prefs.Put("A", "y", "2");
    // Remove normalises section and key like Put, and removing a key that is not there changes
    // nothing.
    prefs.Remove(" a ", "X");
    prefs.Remove("A", "missing");
    EXPECT_EQ(prefs.INI_Data, (Entries{{"A/y", "2"}}));
    prefs.Clear();
    EXPECT_TRUE(prefs.INI_Data.empty());
}

TEST_F(Preferences, LoadReadsKeyLinesUnderSections)
{
    // A header is a bracketed line, trimmed and upper-cased. Key lines before the first header or
    // after an empty header are dropped. A key line splits at its first = and needs both a
    // non-empty trimmed key and value. A lone CR also ends a line, and a later duplicate
    // overwrites an earlier one, even under a header in other case.
    struct Case {
        char const* what;
        std::string file;
        Entries entries;
    } const cases[] = {
        {"other cases and spaces", "  [ ui ]  \n  Width = 1024 \nsHowNotes=true\n",
         {{"UI/width", "1024"}, {"UI/shownotes", "true"}}},
        {"lines before the first header", "early=1\n[UI]\nlate=2\n", {{"UI/late", "2"}}},
        {"an empty header ends the section", "[A]\na=1\n[  ]\nb=2\n[B]\nc=3\n", {{"A/a", "1"}, {"B/c", "3"}}},
        {"lines without a key or a value", "[A]\nno equals\n=start\nend=\n =x\n= \n", {}},
        {"a value holding =", "[A]\nurl=a=b=c\n", {{"A/url", "a=b=c"}}},
        {"the later line wins", "[A]\nk=1\n[a]\nK=2\n", {{"A/k", "2"}}},
        {"line ends CR LF and CR", "[A]\r\nx=1\r\ny=2\r\n", {{"A/x", "1"}, {"A/y", "2"}}},
        {"no line end at the end", "[A]\nx=1", {{"A/x", "1"}}},
        {"brackets that are no header", "[A]\n[x=1\nx]=2\n[=]\n", {{"A/[x", "1"}, {"A/x]", "2"}}},
        {"a lone bracket", "[\n[A]\nx=1\n", {{"A/x", "1"}}},
        {"an empty file", "", {}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(loaded(c.file), c.entries) << c.what;
}

TEST_F(Preferences, LoadReplacesTheContent)
{
    // A missing file loads successfully as empty and still discards what was put before.
    prefs.Put("Old", "key", "1");
    EXPECT_TRUE(prefs.Load()) << "a missing file is no failure";
    EXPECT_TRUE(prefs.INI_Data.empty());

    prefs.Put("Old", "key", "1");
    // A directory at the path makes Load fail, and the map is emptied all the same.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(prefs.Load()) << "a file that exists but cannot be read";
    EXPECT_TRUE(prefs.INI_Data.empty());

    // A store with a null FolderItem loads nothing and succeeds, but its save fails.
    PreferencesINI nowhere{fw::FolderItem()};
    nowhere.Put("A", "b", "c");
    EXPECT_TRUE(nowhere.Load());
    EXPECT_TRUE(nowhere.INI_Data.empty());
    EXPECT_FALSE(nowhere.Save());
}

TEST_F(Preferences, SavesTheProgramsSettingsExactly)
{
    // Each Get of a missing key stores its default, so Save writes every setting asked for. The
    // later Puts replace two of those defaults.
    prefs.Get("UI", "Width", 800);
    prefs.Get("UI", "Height", 600);
    prefs.Get("UI", "Split", 250);
    prefs.Get("UI", "ShowNotes", true);
    prefs.Get("UI", "ShowToolbar", true);
    prefs.Get("UI", "ShowStatusBar", true);
    prefs.Put("UI", "ShowToolbar", false);
    prefs.Put("UI", "Width", 1024);
    // Keys come out in sorted order within their section, not in the order they were put.
    EXPECT_EQ(saved(), "\n[UI]\nheight=600\nshownotes=True\nshowstatusbar=True\nshowtoolbar=False\nsplit=250\nwidth=1024\n");

    PreferencesINI again{fw::FolderItem(path)};
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Get("UI", "Width", 1), 1024);
    EXPECT_FALSE(again.Get("UI", "ShowToolbar", true));
    EXPECT_EQ(again.INI_Data, prefs.INI_Data);
}

TEST_F(Preferences, SaveLayout)
{
    EXPECT_EQ(saved(), "") << "an empty store gives an empty file";
    EXPECT_TRUE(std::filesystem::exists(path));

    prefs.Put("UI", "Width", 5);
    // Each section is written as an empty line, the header and its key lines, with no spaces
    // around =.
    EXPECT_EQ(saved(), "\n[UI]\nwidth=5\n");

    prefs.Clear();
    EXPECT_EQ(loaded(" [ ui ] \n WIDTH = 7 \n[b]\nz = x = y\na=1\n"), (Entries{{"UI/width", "7"}, {"B/z", "x = y"}, {"B/a", "1"}}));
    // Sections and keys follow the map's sorted order, B before UI and a before z. Spaces inside a
    // value stay, and surrounding spaces from the loaded text are gone.
    EXPECT_EQ(saved(), "\n[B]\na=1\nz=x = y\n\n[UI]\nwidth=7\n");
}

TEST_F(Preferences, WhatDoesNotComeBack)
{
    prefs.Put("A", "empty", "");
    prefs.Put("A", "padded", "  v  ");
    prefs.Put("", "orphan", "1");
    prefs.Put("Sec/Sub", "Key", "2");
    prefs.Put("A", "k=x", "3");
    prefs.Put("A", "multi", "one\nb=two");
    EXPECT_EQ(prefs.Get("A", "empty", "default"), "") << "stored empty reads empty until reloaded";
    // Save writes entries as they are, without escaping. The empty section gives [], the slash in
    // Sec/Sub moves Sub into the key, and a key holding = and a value holding a line break are
    // written raw.
    EXPECT_EQ(saved(), "\n[]\norphan=1\n\n[A]\nempty=\nk=x=3\nmulti=one\nb=two\npadded=  v  \n\n[SEC]\nsub/key=2\n");

    // On reload, orphan under the empty header and the empty value are dropped, k=x splits at its
    // first =, multi's second line becomes the key b, and padded is trimmed.
    ASSERT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.INI_Data, (Entries{{"A/k", "x=3"}, {"A/multi", "one"}, {"A/b", "two"}, {"A/padded", "v"},
                                       {"SEC/sub/key", "2"}}));
    // With the empty entry gone, Get returns the default again and stores it trimmed.
    EXPECT_EQ(prefs.Get("A", "empty", " default "), " default ");
    EXPECT_EQ(prefs.INI_Data["A/empty"], "default");
}

TEST_F(Preferences, FailedSaveKeepsTheOldFile)
{
    writeFile(path, "\n[UI]\nwidth=5\n");
    prefs.Put("UI", "Width", 9);

    // Saving into a folder that does not exist fails and does not create the folder.
    PreferencesINI missingFolder{fw::FolderItem(dir.file("missing/prefs.ini"))};
    missingFolder.Put("UI", "Width", 9);
    EXPECT_FALSE(missingFolder.Save());
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));

    // Folder permissions do not stop root, so the read-only case runs only for other users.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
        EXPECT_FALSE(prefs.Save());
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(contentOf(path), "\n[UI]\nwidth=5\n");
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"prefs.ini"});
    }

    test::SmallTmpfs disk;
    if (!disk.mounted())
        GTEST_SKIP() << "the full-disk case needs root to mount a tmpfs";
    writeFile(disk.file("prefs.ini"), "\n[UI]\nwidth=5\n");
    ASSERT_TRUE(disk.fill());
    PreferencesINI onFullDisk{fw::FolderItem(disk.file("prefs.ini"))};
    ASSERT_TRUE(onFullDisk.Load());
    onFullDisk.Put("UI", "Height", 600);
    // On the full disk the save fails, the old text stays, and only the filler and prefs.ini are
    // present, so no partly written file is left.
    EXPECT_FALSE(onFullDisk.Save());
    EXPECT_EQ(contentOf(disk.file("prefs.ini")), "\n[UI]\nwidth=5\n");
    EXPECT_EQ(namesIn(disk.path()), (std::set<std::string>{"filler", "prefs.ini"}));
}

} // namespace
