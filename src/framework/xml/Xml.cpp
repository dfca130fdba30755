#include "framework/xml/Xml.h"

#include <pugixml.hpp>

namespace fw {

namespace {

class StringWriter final : public pugi::xml_writer {
public:
    std::string text;
    void write(void const* data, std::size_t size) override { text.append(static_cast<char const*>(data), size); }
};

pugi::xml_node nodeOf(pugi::xml_node_struct* node) { return pugi::xml_node(node); }

} // namespace

bool XmlNode::isElement() const { return nodeOf(m_node).type() == pugi::node_element; }

std::string XmlNode::name() const { return nodeOf(m_node).name(); }

XmlNode XmlNode::firstChild() const { return XmlNode(nodeOf(m_node).first_child().internal_object()); }

XmlNode XmlNode::nextSibling() const { return XmlNode(nodeOf(m_node).next_sibling().internal_object()); }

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
    pugi::xml_document document;
};

XmlDocument::XmlDocument() : m_impl(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

std::optional<XmlDocument> XmlDocument::parse(std::string_view text)
{
    XmlDocument result;
    // The DOCTYPE is kept as a node only to be inspected: its entities are never expanded,
    // but a document that relies on them cannot be read as its author meant.
    unsigned const options = pugi::parse_default | pugi::parse_doctype;
    pugi::xml_parse_result const parsed = result.m_impl->document.load_buffer(text.data(), text.size(), options);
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
