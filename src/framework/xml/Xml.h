#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
}

// XML documents parsed from memory. Nothing external is ever loaded and no entity beyond the
// five predefined ones and character references is expanded; a document whose DOCTYPE declares
// entities is refused outright. Text made of white space alone between tags is not kept as a
// node, and comments, processing instructions and the declaration are dropped.
namespace fw {

// A node of an XmlDocument, valid while the document lives. A null node stands for "none".
class XmlNode {
public:
    XmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    bool isElement() const;
    std::string name() const;
    XmlNode firstChild() const;
    XmlNode nextSibling() const;
    // The attribute's value; the empty text when there is no such attribute.
    std::string attribute(char const* name) const;
    std::size_t childCount() const;
    // The node as XML text, its own tags and everything inside, compact: no indentation and
    // no line breaks added, an empty element as "<name/>".
    std::string toString() const;

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node) : m_node(node) {}
    pugi::xml_node_struct* m_node = nullptr;
};

class XmlDocument {
public:
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Nothing when the text is not well-formed XML, holds no element or declares entities.
    // The encoding comes from a byte order mark or the XML declaration; UTF-8 otherwise.
    static std::optional<XmlDocument> parse(std::string_view text);

    XmlNode firstChild() const;
    // The first child that is an element: the root element.
    XmlNode rootElement() const;

private:
    XmlDocument();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace fw
