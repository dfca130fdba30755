#include "framework/xml/Xml.h"

#include "framework/text/Convert.h"
#include "framework/text/Encodings.h"

#include <pugixml.hpp>

#include <algorithm>

namespace fw {

namespace {

class StringWriter final : public pugi::xml_writer {
public:
    std::string text;
    void write(void const* data, std::size_t size) override { text.append(static_cast<char const*>(data), size); }
};

pugi::xml_node nodeOf(pugi::xml_node_struct* node) { return pugi::xml_node(node); }

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding the XML declaration at the start of the text names; empty without one.
std::string_view declaredEncoding(std::string_view text)
{
    if (!text.starts_with("<?xml") || text.size() < 6 || !isXmlSpace(text[5]))
        return {};
    std::string_view const declaration = text.substr(0, text.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos)
        return {};
    at += 8;
    while (at < declaration.size() && isXmlSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    while (at < declaration.size() && isXmlSpace(declaration[at]))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    std::size_t const end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return {};
    return declaration.substr(at + 1, end - at - 1);
}

// What the text's first bytes say of its encoding: a byte order mark, or the first
// character of a document in a wide encoding without one, which is always "<" (as XML's own
// autodetection has it; the declaration, if any, then follows in the same encoding). Nothing
// for a text whose bytes are ASCII where its markup is, whose declaration then names the
// encoding.
struct WideEncoding {
    char const* name = nullptr;
    std::size_t mark = 0;
};

WideEncoding wideEncodingOf(std::string_view text)
{
    struct Start {
        std::string_view bytes;
        WideEncoding encoding;
    };
    using namespace std::string_view_literals;
    // UTF-32 before UTF-16: the UTF-16 LE mark begins the UTF-32 LE one, and "<" in UTF-16 LE
    // begins "<" in UTF-32 LE.
    static constexpr Start starts[] = {
        { "\xFF\xFE\0\0"sv, { "UTF-32LE", 4 } },
        { "\0\0\xFE\xFF"sv, { "UTF-32BE", 4 } },
        { "\xFF\xFE"sv, { "UTF-16LE", 2 } },
        { "\xFE\xFF"sv, { "UTF-16BE", 2 } },
        { "<\0\0\0"sv, { "UTF-32LE", 0 } },
        { "\0\0\0<"sv, { "UTF-32BE", 0 } },
        { "<\0"sv, { "UTF-16LE", 0 } },
        { "\0<"sv, { "UTF-16BE", 0 } },
    };
    for (Start const& start : starts)
        if (text.starts_with(start.bytes))
            return start.encoding;
    return {};
}

std::optional<std::string_view> converted(std::string_view text, std::string_view encoding, std::size_t maxBytes,
                                          std::string& decoded)
{
    std::optional<std::string> utf8 = fw::convertToUtf8(text, encoding, maxBytes);
    if (!utf8)
        return std::nullopt;
    decoded = std::move(*utf8);
    return std::string_view(decoded);
}

// The text as UTF-8: as it is, or converted into decoded.
std::optional<std::string_view> utf8Text(std::string_view text, std::size_t maxBytes, std::string& decoded,
                                         XmlRefusal& refusal)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        return text.substr(3);
    if (WideEncoding const wide = wideEncodingOf(text); wide.name)
        return converted(text.substr(wide.mark), wide.name, maxBytes, decoded);
    std::string_view const declared = declaredEncoding(text);
    if (declared.empty())
        return text;
    // Some writers declare one encoding and store UTF-8 all the same, and most texts that
    // name an encoding no converter knows are UTF-8 too: a text that cannot be read in the
    // encoding it names is read as UTF-8 when it is UTF-8.
    auto asUtf8 = [&]() -> std::optional<std::string_view> {
        if (text.size() <= maxBytes && fw::isValidUtf8(text))
            return text;
        return std::nullopt;
    };
    std::optional<std::string> const encoding = fw::converterEncodingName(declared);
    if (!encoding) {
        if (std::optional<std::string_view> const utf8 = asUtf8())
            return utf8;
        refusal = XmlRefusal { XmlRefusal::Reason::UnknownEncoding, std::string(declared) };
        return std::nullopt;
    }
    // A declaration that could be read byte by byte is not in a wide encoding, whatever it
    // says.
    if (fw::isUtf8EncodingName(*encoding) || fw::isWideEncodingName(*encoding))
        return text;
    if (std::optional<std::string_view> const utf8 = converted(text, *encoding, maxBytes, decoded))
        return utf8;
    return asUtf8();
}

} // namespace

bool XmlNode::isElement() const { return nodeOf(m_node).type() == pugi::node_element; }

bool XmlNode::isText() const
{
    pugi::xml_node_type const type = nodeOf(m_node).type();
    return type == pugi::node_pcdata || type == pugi::node_cdata;
}

std::string XmlNode::name() const { return nodeOf(m_node).name(); }

std::string XmlNode::value() const { return isText() ? nodeOf(m_node).value() : ""; }

bool XmlNode::isBlankText() const
{
    if (nodeOf(m_node).type() != pugi::node_pcdata)
        return false;
    std::string_view const text = nodeOf(m_node).value();
    return std::all_of(text.begin(), text.end(), isXmlSpace);
}

XmlNode XmlNode::parent() const { return XmlNode(nodeOf(m_node).parent().internal_object()); }

XmlNode XmlNode::firstChild() const { return XmlNode(nodeOf(m_node).first_child().internal_object()); }

XmlNode XmlNode::nextSibling() const { return XmlNode(nodeOf(m_node).next_sibling().internal_object()); }

XmlNode XmlNode::previousSibling() const { return XmlNode(nodeOf(m_node).previous_sibling().internal_object()); }

std::string XmlNode::attribute(char const* name) const { return nodeOf(m_node).attribute(name).value(); }

std::size_t XmlNode::childCount() const
{
    std::size_t count = 0;
    for (pugi::xml_node child = nodeOf(m_node).first_child(); child; child = child.next_sibling())
        ++count;
    return count;
}

std::string XmlNode::toString() const
{
    if (!m_node)
        return {};
    StringWriter writer;
    nodeOf(m_node).print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(writer.text);
}

struct XmlDocument::Impl {
    std::string decoded; // The text converted to UTF-8, which the document is parsed in.
    pugi::xml_document document;
};

XmlDocument::XmlDocument() : m_impl(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

std::optional<XmlDocument> XmlDocument::parse(std::string_view text, std::size_t maxBytes, XmlRefusal* refusal)
{
    XmlRefusal why;
    if (refusal)
        *refusal = why; // Malformed, unless the encoding says otherwise.
    XmlDocument result;
    std::string& decoded = result.m_impl->decoded;
    std::optional<std::string_view> const utf8 = utf8Text(text, maxBytes, decoded, why);
    if (!utf8) {
        if (refusal)
            *refusal = std::move(why);
        return std::nullopt;
    }
    // The DOCTYPE is kept as a node only to be inspected: its entities are never expanded,
    // but a document that relies on them cannot be read as its author meant. The text is
    // UTF-8 by now, whatever its declaration still says.
    // White space alone is kept: between inline tags it parts two words.
    unsigned const options = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata;
    pugi::xml_document& document = result.m_impl->document;
    pugi::xml_parse_result const parsed = decoded.empty()
        ? document.load_buffer(utf8->data(), utf8->size(), options, pugi::encoding_utf8)
        : document.load_buffer_inplace(decoded.data(), decoded.size(), options, pugi::encoding_utf8);
    if (!parsed)
        return std::nullopt;
    for (pugi::xml_node child = result.m_impl->document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype) {
            if (std::string_view(child.value()).find("<!ENTITY") != std::string_view::npos)
                return std::nullopt;
            // Removed again so that the document's first child is what it would be without it.
            result.m_impl->document.remove_child(child);
            break;
        }
    }
    if (!result.m_impl->document.document_element())
        return std::nullopt;
    return result;
}

XmlNode XmlDocument::firstChild() const { return XmlNode(m_impl->document.first_child().internal_object()); }

XmlNode XmlDocument::rootElement() const { return XmlNode(m_impl->document.document_element().internal_object()); }

} // namespace fw
