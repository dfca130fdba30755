#include "framework/xml/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

fw::XmlDocument parsed(std::string_view text)
{
    std::optional<fw::XmlDocument> document = fw::XmlDocument::parse(text);
    EXPECT_TRUE(document) << text;
    if (!document)
        return std::move(*fw::XmlDocument::parse("<empty/>"));
    return std::move(*document);
}

TEST(Xml, WalksChildrenAndSiblingsInDocumentOrder)
{
    fw::XmlDocument const document = parsed("<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
                                            "<project a=\"1\">\n  <task name=\"one\"/>\n  text\n  <task/>\n</project>");
    fw::XmlNode const root = document.rootElement();
    EXPECT_EQ(root.name(), "project");
    EXPECT_TRUE(document.firstChild().isElement());
    EXPECT_EQ(document.firstChild().name(), "project");
    EXPECT_EQ(root.childCount(), 3u);
    fw::XmlNode node = root.firstChild();
    EXPECT_EQ(node.attribute("name"), "one");
    EXPECT_EQ(node.attribute("missing"), "");
    node = node.nextSibling();
    EXPECT_FALSE(node.isElement());
    EXPECT_EQ(node.toString(), "\n  text\n  ");
    node = node.nextSibling();
    EXPECT_TRUE(node.isElement());
    EXPECT_EQ(node.childCount(), 0u);
    EXPECT_TRUE(node.nextSibling().isNull());
}

TEST(Xml, PrintsANodeCompactlyWithItsOwnTags)
{
    fw::XmlDocument const document = parsed("<t>\n  <notes>\n    <p class=\"x\">a &amp; b</p>\n    <p/>\n"
                                            "  </notes>\n  <notes/>\n</t>");
    fw::XmlNode const notes = document.rootElement().firstChild();
    EXPECT_EQ(notes.toString(), "<notes><p class=\"x\">a &amp; b</p><p/></notes>");
    EXPECT_EQ(notes.nextSibling().toString(), "<notes/>");
}

TEST(Xml, ExpandsNoEntityBeyondThePredefinedOnes)
{
    fw::XmlDocument const document = parsed("<!DOCTYPE r SYSTEM \"r.dtd\"><r v=\"&lt;&#65;&unknown;\"/>");
    EXPECT_EQ(document.rootElement().attribute("v"), "<A&unknown;");
    EXPECT_EQ(document.firstChild().name(), "r");
}

TEST(Xml, RefusesMalformedTextAndDeclaredEntities)
{
    char const* const cases[] = {
        "",
        "   ",
        "plain text",
        "<a>",
        "<a></b>",
        "<a b=\"1></a>",
        "<!-- only a comment -->",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;</r>",
        "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><r>&ext;</r>",
    };
    for (char const* text : cases)
        EXPECT_FALSE(fw::XmlDocument::parse(text)) << text;
}

TEST(Xml, ParsesDeepNestingWithoutRecursing)
{
    std::string text;
    for (int i = 0; i < 200'000; ++i)
        text += "<a>";
    for (int i = 0; i < 200'000; ++i)
        text += "</a>";
    fw::XmlDocument const document = parsed(text);
    EXPECT_EQ(document.rootElement().childCount(), 1u);
    // The innermost element prints as "<a/>".
    EXPECT_EQ(document.rootElement().toString().size(), text.size() - 3);
}

} // namespace
