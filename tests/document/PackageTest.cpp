/*
 * Checks the import of a zipped XML package. Each test wraps XML in an archive behind a decoy
 * member, reads it with MrOlvertonPackage::Read and inspects the tasks. TimeToHours turns duration
 * texts into hours by their unit suffix. Each element child of the root becomes a task: its
 * attributes give the fields, and its first child gives notes stripped to plain text, with
 * paragraph ends and line breaks written as CR. Broken archives, malformed XML, entity
 * declarations and task counts over the limit must all be refused.
 */
#include "document/DocumentLimits.h"
#include "document/MrOlvertonPackage.h"
#include "support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The decoy comes first and holds a task-like element, so a reader that took the first member
// would import "not this".
std::string package(std::string_view xml, std::string name = "project.xml")
{
    return test::zipArchive({ test::deflatedMember("other.xml", "<x><t name=\"not this\"/></x>"),
                              test::deflatedMember(std::move(name), xml) });
}

// A failed read is flagged and replaced by an empty list, so the caller's size assertion fails
// instead of an empty optional being dereferenced.
TaskList imported(std::string_view xml)
{
    std::optional<TaskList> tasks = MrOlvertonPackage::Read(package(xml));
    EXPECT_TRUE(tasks) << xml;
    return tasks.value_or(TaskList {});
}

TEST(PackageDurations, ReadTheUnitTable)
{
    struct Case {
        char const* text;
        double hours;
    };
    // Units are read in any case: m is minutes (90m = 1.5), h is hours, d is an 8-hour day (1.5d =
    // 12) and w is a 40-hour week (2W = 80). With no number the result is 0.
    Case const cases[] = {
        { "1.5d", 12 }, { "90m", 1.5 }, { "2W", 80 }, { "3h", 3 }, { "2H", 2 }, { "30M", 0.5 }, { "1D", 8 },
        { "0.5w", 20 },
        { "12", 12 },    // a text ending in a digit is that many hours
        { "7.", 7 },
        { "1.25", 1.25 },
        { "", 0 },
        { "h", 0 },      // a unit alone
        { "d", 0 },
        { "5x", 5 },     // an unknown unit is dropped
        { "5 ", 5 },
        { "5é", 5 },     // the last character, not the last byte
        { "abc", 0 },
        { "-2d", -16 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(MrOlvertonPackage::TimeToHours(c.text), c.hours);
    }
}

TEST(PackageImport, ReadsEveryChildElementOfTheRootAsATask)
{
    // Only element children of the root count, whatever their name. Comments, stray text and the
    // nested task are skipped, and durations go through TimeToHours, so "2d" gives 16 hours.
    TaskList const tasks = imported(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- exported -->\n"
        "<project version=\"2\">\n"
        "  <task depth=\"0\" name=\"Design\" estimated-days=\"2d\" remaining-days=\"90m\" actual-days=\"3h\">\n"
        "    <notes><p>a</p><p>b</p></notes>\n"
        "    <task depth=\"5\" name=\"nested, not a task\"/>\n"
        "  </task>\n"
        "  <!-- between tasks -->\n"
        "  stray text\n"
        "  <item depth=\"1.9\" name=\"Any element name\" estimated-days=\"12\"/>\n"
        "  <task/>\n"
        "</project>\n");
    ASSERT_EQ(tasks.size(), 3u);
    Task const& first = *tasks[0];
    EXPECT_EQ(first.Depth, 0);
    EXPECT_EQ(first.TaskName, "Design");
    EXPECT_EQ(first.HoursEstimated, 16);
    EXPECT_EQ(first.HoursRemaining, 1.5);
    EXPECT_EQ(first.HoursCompleted, 3);
    // Each paragraph ends in CR, so two paragraphs give "a\rb\r".
    EXPECT_EQ(first.Notes, "a\rb\r");
    // The depth "1.9" becomes 1, with the fraction dropped.
    EXPECT_EQ(tasks[1]->Depth, 1);
    EXPECT_EQ(tasks[1]->TaskName, "Any element name");
    EXPECT_EQ(tasks[1]->HoursEstimated, 12);
    Task const& blank = *tasks[2];
    EXPECT_EQ(blank.Depth, 0);
    EXPECT_EQ(blank.TaskName, "");
    EXPECT_EQ(blank.HoursEstimated, 0);
    EXPECT_EQ(blank.HoursRemaining, 0);
    EXPECT_EQ(blank.HoursCompleted, 0);
    EXPECT_EQ(blank.Notes, "");
    // The empty element still yields its own task entry, separate from the first.
    EXPECT_NE(tasks[0], tasks[2]);
}

TEST(PackageImport, CleansTheNotesOfTheFirstChild)
{
    struct Case {
        char const* children;
        char const* notes;
    };
    // Notes come from the first child whatever its element name. A later notes element is ignored,
    // a text node in first place is taken as it stands, and entities are decoded.
    Case const cases[] = {
        { "<notes/>", "" },
        { "", "" },
        { "<notes></notes>", "" }, // printed as "<notes/>"
        { "<notes><p>a</p><p>b</p></notes>", "a\rb\r" },
        { "<notes>\n  <p>a</p>\n  <p>b</p>\n</notes>", "a\rb\r" },
        { "<notes><p><span>x</span><span/></p></notes>", "x\r" },
        { "<notes><p class=\"c\">kept</p></notes>", "kept\r" },
        { "<notes><p>a &amp; b &lt; c</p></notes>", "a & b < c\r" },
        { "<notes><p>one</p></notes><notes><p>ignored</p></notes>", "one\r" },
        { "<description><p>any name</p></description>", "any name\r" },
        { "plain text first", "plain text first" },
        { "<notes><p>é ✓</p></notes>", "é ✓\r" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.children);
        TaskList const tasks = imported(std::string("<r><t name=\"x\">") + c.children + "</t></r>");
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0]->Notes, c.notes);
    }
}

// Notes are the text the package holds, not its markup.
TEST(PackageImport, ReadsNotesAsTheirTextWithoutMarkup)
{
    // Notes nested 100,000 spans deep must still give their text.
    std::string deep = "<notes>";
    for (int i = 0; i < 100'000; ++i)
        deep += "<span>";
    deep += "deep";
    for (int i = 0; i < 100'000; ++i)
        deep += "</span>";
    deep += "</notes>";
    struct Case {
        std::string children;
        char const* notes;
    };
    // Only a lower-case p, with any namespace prefix or attributes, ends a paragraph with CR, and
    // only a lower-case br gives a CR. Other tags add nothing, CDATA is kept as written, and
    // comments and processing instructions vanish.
    Case const cases[] = {
        { "<notes><p>Tom &amp; Jerry &lt;3</p></notes>", "Tom & Jerry <3\r" },
        { "<notes><p>&#233;t&#xE9; &quot;x&apos; &gt;</p></notes>", "été \"x' >\r" },
        { "<notes><![CDATA[a <b> & c]]></notes>", "a <b> & c" },
        { "<![CDATA[<p>as it stands</p>]]>", "<p>as it stands</p>" },
        { "<notes><p><![CDATA[x < y]]> and z</p></notes>", "x < y and z\r" },
        { "<x:notes xmlns:x=\"urn:n\"><x:p>one</x:p><x:p a=\"1\">two</x:p></x:notes>", "one\rtwo\r" },
        { "<notes><p>a <b>bold</b> and <i>it<u>al</u></i></p><p/><p>end</p></notes>", "a bold and ital\r\rend\r" },
        { "<notes><ul><li>item</li></ul><x:span xmlns:x=\"urn:n\">after</x:span></notes>", "itemafter" },
        { "<notes><p>a<!-- comment -->b<?pi x?></p></notes>", "ab\r" },
        { "<notes><pre>p</pre><P>upper case is not a paragraph</P></notes>", "pupper case is not a paragraph" },
        { deep, "deep" },
        // White space alone parts the words of inline tags; beside paragraphs and before the
        // notes it is only the layout of the XML.
        { "<notes><p><b>Tom</b> <i>today</i></p></notes>", "Tom today\r" },
        { "<notes><b>x</b>\n   <![CDATA[y]]> <i>z</i></notes>", "x y z" },
        { "\n  <notes>\n    <p>one</p>\n    <p>two</p>\n  </notes>\n", "one\rtwo\r" },
        { "<notes><![CDATA[  ]]></notes>", "  " },
        // A line break is a line end, as a paragraph's end is; white space beside it is layout.
        { "<notes><p>one<br/>two</p></notes>", "one\rtwo\r" },
        { "<notes><p>one<br></br>two<br/></p></notes>", "one\rtwo\r\r" },
        { "<notes><x:p xmlns:x=\"urn:n\">one<x:br/>two</x:p></notes>", "one\rtwo\r" },
        { "<notes><b>x</b> <br/>\n  <i>y</i></notes>", "x\ry" },
        { "<notes><p>a<BR/>b<brx/>c</p></notes>", "abc\r" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.children.substr(0, 80));
        // A second task follows, so notes that leaked past their element would show up in
        // tasks[1].
        TaskList const tasks = imported("<r><t name=\"x\">" + c.children + "</t><t name=\"next\"/></r>");
        ASSERT_EQ(tasks.size(), 2u);
        EXPECT_EQ(tasks[0]->Notes, c.notes);
        EXPECT_EQ(tasks[1]->Notes, "");
    }
}

TEST(PackageImport, ReadsAttributesAsTheyStand)
{
    // Entities in attributes are decoded, and blanks and separators are kept. Depth "3.99" gives
    // 3, an overflowing depth gives the int maximum, and a non-number gives 0, as an unreadable
    // duration does.
    TaskList const tasks = imported("<r><t depth=\"-2\" name=\" a &lt;b&gt; | c \"/><t depth=\"3.99\"/>"
                                    "<t depth=\"99999999999\"/><t depth=\"abc\" estimated-days=\"x\"/></r>");
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[0]->Depth, -2);
    EXPECT_EQ(tasks[0]->TaskName, " a <b> | c ");
    EXPECT_EQ(tasks[1]->Depth, 3);
    EXPECT_EQ(tasks[2]->Depth, 2147483647);
    EXPECT_EQ(tasks[3]->Depth, 0);
    EXPECT_EQ(tasks[3]->HoursEstimated, 0);
}

TEST(PackageImport, AnEmptyRootIsAnEmptyDocument)
{
    // A root holding only white space or a comment is an empty document, not a failure, unlike
    // text with no elements at all.
    for (char const* xml : { "<project/>", "<project>\n</project>", "<project><!-- none --></project>" }) {
        std::optional<TaskList> const tasks = MrOlvertonPackage::Read(package(xml));
        ASSERT_TRUE(tasks) << xml;
        EXPECT_TRUE(tasks->empty());
    }
}

TEST(PackageImport, FindsTheMemberIgnoringCase)
{
    // The member name "Project.XML" must match without regard to case.
    std::optional<TaskList> const tasks = MrOlvertonPackage::Read(package("<r><t name=\"a\"/></r>", "Project.XML"));
    ASSERT_TRUE(tasks);
    ASSERT_EQ(tasks->size(), 1u);
    EXPECT_EQ(tasks->at(0)->TaskName, "a");
}

TEST(PackageImport, RefusesBrokenPackages)
{
    std::string const good = package("<r><t name=\"a\"/></r>");
    // The loop runs MaxDocumentTasks + 1 times, one task past the limit.
    std::string tooMany = "<r>";
    for (std::size_t i = 0; i <= MaxDocumentTasks; ++i)
        tooMany += "<t/>";
    tooMany += "</r>";
    struct Case {
        char const* what;
        std::string archive;
    };
    // Every case must be refused, including an entity declaration even when it is harmless, and a
    // member that inflates to 2^30 bytes.
    Case const cases[] = {
        { "not an archive", "<r><t name=\"a\"/></r>" },
        { "truncated archive", good.substr(0, good.size() - 1) },
        { "missing member", package("<r><t/></r>", "project.xm") },
        { "member in a folder", package("<r><t/></r>", "../project.xml") },
        { "empty member", package("") },
        { "malformed XML", package("<r><t name=\"a\"></r>") },
        { "text without elements", package("just text") },
        { "entity definitions", package("<!DOCTYPE r [<!ENTITY e \"x\">]><r><t name=\"&e;\"/></r>") },
        { "entity expansion bomb", package("<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                                           "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><r><t name=\"&b;\"/></r>") },
        { "more tasks than a document holds", package(tooMany) },
        { "bomb", test::zipArchive({ test::zeroBomb("project.xml", 1u << 30) }) },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(MrOlvertonPackage::Read(c.archive));
    }
}

} // namespace
