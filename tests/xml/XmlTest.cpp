/*
 * Tests the XML parser through fw::XmlDocument::parse and the fw::XmlNode handles it returns. The
 * tests cover walking by child and sibling, which text counts as blank, compact printing, and
 * entity expansion. They also cover refusal of malformed or entity-declaring input, decoding from
 * several encodings, the decoded-size limit and deep nesting. Most tests go through parsed(),
 * which turns a failed parse into a test failure but still hands back a usable document, so the
 * checks after it can run. Stepping past the last sibling or before the first one gives a null
 * node.
 */
#include "framework/xml/Xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Fails the current test and reports the input when parsing fails, then returns a document parsed
// from "<empty/>", so later checks fail on content rather than on an empty optional.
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
    // rootElement gives the outermost element even though a declaration and a comment come before
    // it.
    fw::XmlNode const root = document.rootElement();
    EXPECT_EQ(root.name(), "project");
    // The declaration and the comment are not reported as children, so the document's first child
    // is already the project element.
    EXPECT_TRUE(document.firstChild().isElement());
    EXPECT_EQ(document.firstChild().name(), "project");
    // The layout's white space is kept, as blank text.
    EXPECT_EQ(root.childCount(), 5u);
    // The five children, in order, are "\n  ", the first task, the text "\n  text\n  ", the second
    // task, and the "\n" before </project>.
    fw::XmlNode node = root.firstChild();
    EXPECT_TRUE(node.isBlankText());
    EXPECT_EQ(node.value(), "\n  ");
    node = node.nextSibling();
    EXPECT_EQ(node.attribute("name"), "one");
    EXPECT_EQ(node.attribute("missing"), "");
    // previousSibling undoes nextSibling, and two handles to the same node compare equal.
    EXPECT_EQ(node.nextSibling().previousSibling(), node);
    node = node.nextSibling();
    EXPECT_FALSE(node.isElement());
    EXPECT_FALSE(node.isBlankText());
    // A text node that holds any non-blank character prints as its raw value, including the
    // surrounding layout.
    EXPECT_EQ(node.toString(), "\n  text\n  ");
    node = node.nextSibling();
    EXPECT_TRUE(node.isElement());
    EXPECT_EQ(node.childCount(), 0u);
    EXPECT_TRUE(node.nextSibling().isBlankText());
    // Stepping past the last child gives a null node rather than failing.
    EXPECT_TRUE(node.nextSibling().nextSibling().isNull());
    EXPECT_TRUE(root.firstChild().previousSibling().isNull());
}

TEST(Xml, BlankTextIsWhiteSpaceOutsideCData)
{
    // The children are blank text, <a/>, a CDATA section of two spaces, <b/>, and "x ".
    fw::XmlDocument const document = parsed("<t> \t\r\n<a/><![CDATA[  ]]><b/>x </t>");
    fw::XmlNode node = document.rootElement().firstChild();
    EXPECT_TRUE(node.isBlankText());
    // Two steps skip <a/> and land on the CDATA section, which is reported as text.
    node = node.nextSibling().nextSibling();
    EXPECT_TRUE(node.isText());
    EXPECT_FALSE(node.isBlankText()) << "CDATA is content, never layout";
    // Two more steps skip <b/> and land on "x ", which keeps its trailing space.
    node = node.nextSibling().nextSibling();
    EXPECT_EQ(node.value(), "x ");
    EXPECT_FALSE(node.isBlankText());
    // An element is never blank text, whatever its children hold.
    EXPECT_FALSE(document.rootElement().isBlankText());
}

TEST(Xml, PrintsANodeCompactlyWithItsOwnTags)
{
    fw::XmlDocument const document = parsed("<t><notes><p class=\"x\">a &amp; b</p><p/></notes><notes></notes></t>");
    fw::XmlNode const notes = document.rootElement().firstChild();
    // The escaped ampersand is escaped again on output, and attributes print in double quotes.
    EXPECT_EQ(notes.toString(), "<notes><p class=\"x\">a &amp; b</p><p/></notes>");
    // An element with an explicit but empty end tag prints in its self-closing form.
    EXPECT_EQ(notes.nextSibling().toString(), "<notes/>");
}

TEST(Xml, ExpandsNoEntityBeyondThePredefinedOnes)
{
    // A DOCTYPE with only an external identifier and no internal subset is accepted. &lt; and the
    // character reference expand, while the unknown entity is kept literally.
    fw::XmlDocument const document = parsed("<!DOCTYPE r SYSTEM \"r.dtd\"><r v=\"&lt;&#65;&unknown;\"/>");
    EXPECT_EQ(document.rootElement().attribute("v"), "<A&unknown;");
    // The DOCTYPE, like the declaration, is not a child of the document.
    EXPECT_EQ(document.firstChild().name(), "r");
}

TEST(Xml, RefusesMalformedTextAndDeclaredEntities)
{
    // The inputs are: no element at all, unclosed or mismatched tags, an unterminated attribute,
    // and a lone comment. The last three declare entities: an internal entity, a nested one where
    // &c; would expand to 10×10×10 copies of a ten-letter string, and an external entity naming a
    // file. Any entity declaration causes refusal.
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

// Encodes a UTF-32 string as units of unitBytes bytes (2 or 4) in the chosen byte order,
// optionally preceded by the byte-order mark 0xFEFF.
std::string wide(std::u32string_view text, int unitBytes, bool bigEndian, bool mark)
{
    std::string bytes;
    auto put = [&](std::uint32_t unit) {
        for (int i = 0; i < unitBytes; ++i) {
            // Little-endian output puts the lowest byte first and big-endian the highest, so
            // 0xFEFF in two big-endian bytes is 0xFE then 0xFF.
            int const shift = 8 * (bigEndian ? unitBytes - 1 - i : i);
            bytes += static_cast<char>((unit >> shift) & 0xFF);
        }
    };
    if (mark)
        put(0xFEFF);
    for (char32_t c : text) {
        if (unitBytes == 2 && c > 0xFFFF) {
            // For two-byte units, a character above 0xFFFF becomes a surrogate pair. U+1F389 gives
            // 0x1F389 - 0x10000 = 0xF389, so the pair is 0xD83C then 0xDF89.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return bytes;
}

TEST(Xml, ReadsTextInTheEncodingItsMarkOrDeclarationNames)
{
    std::u32string const document = U"<r v=\"Café 🎉\">é</r>";
    struct Case {
        char const* what;
        std::string text;
    };
    // Every case must yield the same attribute and text. The single-byte cases write the character
    // beyond their range as the reference &#x1F389; or &#127881;, which name the same code point.
    // UTF-16 and UTF-32 without mark or declaration are recognised from the bytes alone. An
    // unknown declared name is accepted here because the bytes are valid UTF-8.
    Case const cases[] = {
        { "UTF-8 without a declaration", "<r v=\"Café 🎉\">é</r>" },
        { "UTF-8 with its mark", "\xEF\xBB\xBF<r v=\"Café 🎉\">é</r>" },
        { "declared UTF-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r v=\"Café 🎉\">é</r>" },
        { "declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"Caf\xe9 &#x1F389;\">\xe9</r>" },
        { "declared with single quotes and spaces", "<?xml version='1.0' encoding = 'windows-1252'?>"
                                                    "<r v=\"Caf\xe9 &#127881;\">\xe9</r>" },
        { "UTF-16 LE with its mark", wide(document, 2, false, true) },
        { "UTF-16 BE with its mark", wide(document, 2, true, true) },
        { "UTF-16 LE without a mark", wide(U"<?xml version=\"1.0\"?>" + document, 2, false, false) },
        { "UTF-16 BE without a mark", wide(U"<?xml version=\"1.0\"?>" + document, 2, true, false) },
        { "UTF-32 LE with its mark", wide(document, 4, false, true) },
        { "UTF-32 BE with its mark", wide(document, 4, true, true) },
        { "UTF-8 declared as UTF-16", "<?xml version=\"1.0\" encoding=\"utf-16\"?><r v=\"Café 🎉\">é</r>" },
        { "UTF-16 LE without mark or declaration", wide(document, 2, false, false) },
        { "UTF-16 BE without mark or declaration", wide(document, 2, true, false) },
        { "UTF-32 LE without mark or declaration", wide(document, 4, false, false) },
        { "UTF-32 BE without mark or declaration", wide(document, 4, true, false) },
        { "declared latin-1", "<?xml version='1.0' encoding='latin-1'?>\n<r v=\"Caf\xe9 &#127881;\">\xe9</r>" },
        { "declared in an unknown encoding, in UTF-8", "<?xml version='1.0' encoding='x-no-such'?><r v=\"Café 🎉\">é</r>" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<fw::XmlDocument> const parsed = fw::XmlDocument::parse(c.text);
        ASSERT_TRUE(parsed);
        fw::XmlNode const root = parsed->rootElement();
        EXPECT_EQ(root.attribute("v"), "Café 🎉");
        EXPECT_TRUE(root.firstChild().isText());
        EXPECT_EQ(root.firstChild().value(), "é");
    }
}

TEST(Xml, RefusesTextThatCannotBeDecodedOrDecodesBeyondTheLimit)
{
    fw::XmlRefusal refusal;
    // With an unknown encoding and a byte that is not valid UTF-8, the refusal names the encoding.
    EXPECT_FALSE(fw::XmlDocument::parse("<?xml version=\"1.0\" encoding=\"no-such\"?><r>\xe9</r>", SIZE_MAX, &refusal));
    EXPECT_EQ(refusal.reason, fw::XmlRefusal::Reason::UnknownEncoding);
    EXPECT_EQ(refusal.encoding, "no-such");
    // With the same declaration and bytes that do decode, the unclosed element is what gets
    // reported.
    EXPECT_FALSE(fw::XmlDocument::parse("<?xml version=\"1.0\" encoding=\"no-such\"?><r>", SIZE_MAX, &refusal));
    EXPECT_EQ(refusal.reason, fw::XmlRefusal::Reason::Malformed);
    // A byte with no mapping in the declared encoding is refused.
    EXPECT_FALSE(fw::XmlDocument::parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x81</r>"));
    // One stray byte after UTF-16 text leaves half a code unit, which is refused.
    EXPECT_FALSE(fw::XmlDocument::parse(wide(U"<r>é</r>", 2, false, true) + "x"));
    // Twenty euro signs: one byte each in the file, three each in UTF-8.
    std::string const euros = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>" + std::string(20, '\x80') + "</r>";
    // Each euro sign grows by two bytes when decoded: 20 × 2 = 40. The limit is therefore met
    // exactly by the whole decoded text, and one byte less is refused.
    std::size_t const decodedSize = euros.size() + 40;
    EXPECT_TRUE(fw::XmlDocument::parse(euros, decodedSize));
    EXPECT_FALSE(fw::XmlDocument::parse(euros, decodedSize - 1));
}

TEST(Xml, ParsesDeepNestingWithoutRecursing)
{
    std::string text;
    for (int i = 0; i < 200'000; ++i)
        text += "<a>";
    for (int i = 0; i < 200'000; ++i)
        text += "</a>";
    // Parsing and printing 200,000 nested levels would exhaust a call stack that used a frame per
    // level.
    fw::XmlDocument const document = parsed(text);
    EXPECT_EQ(document.rootElement().childCount(), 1u);
    // The innermost element prints as "<a/>".
    EXPECT_EQ(document.rootElement().toString().size(), text.size() - 3);
}

} // namespace
