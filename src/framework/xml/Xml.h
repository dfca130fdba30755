#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
struct xml_node_struct;
}

// XML documents parsed from memory. Nothing external is ever loaded and no entity beyond the
// five predefined ones and character references is expanded; a document whose DOCTYPE declares
// entities is refused outright. Text made of white space alone between tags is kept as a node
// (see isBlankText), and comments, processing instructions and the declaration are dropped.
namespace fw {

// A node of an XmlDocument, valid while the document lives. A null node stands for "none".
class XmlNode {
public:
    XmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    bool isElement() const;
    // A text or a CDATA section.
    bool isText() const;
    // A text (not CDATA) of white space alone: mostly the layout of the XML, but between
    // two words in mixed content it is the space that parts them.
    bool isBlankText() const;
    std::string name() const;
    // The text of a text node or the content of a CDATA section, references decoded; the
    // empty text for other nodes.
    std::string value() const;
    XmlNode firstChild() const;
    XmlNode nextSibling() const;
    XmlNode previousSibling() const;
    XmlNode parent() const;
    // The attribute's value; the empty text when there is no such attribute.
    std::string attribute(char const* name) const;
    std::size_t childCount() const;
    // The node as XML text, its own tags and everything inside, compact: no indentation and
    // no line breaks added, an empty element as "<name/>".
    std::string toString() const;

    bool operator==(XmlNode const&) const = default;

private:
    friend class XmlDocument;
    explicit XmlNode(pugi::xml_node_struct* node) : m_node(node) {}
    pugi::xml_node_struct* m_node = nullptr;
};

// Why XmlDocument::parse() refused a text.
struct XmlRefusal {
    enum class Reason {
        Malformed,       // Not well-formed, not valid in its encoding, or beyond the limit.
        UnknownEncoding, // Declares an encoding that cannot be converted, and is not UTF-8.
    };
    Reason reason = Reason::Malformed;
    std::string encoding; // For UnknownEncoding: the name as the declaration writes it.
};

class XmlDocument {
public:
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Nothing when the text is not well-formed XML, holds no element or declares entities;
    // refusal, when given, then says why. The encoding comes from a byte order mark, the
    // first character of a wide text, or the XML declaration, which may name any encoding
    // the system can convert (fw::converterEncodingName); UTF-8 otherwise. A text that cannot
    // be read in the encoding it declares (unknown, or not valid in it) is read as UTF-8 when
    // it is valid UTF-8. Any other text that is not valid in its encoding, or that would be
    // longer than maxBytes as UTF-8, is refused.
    static std::optional<XmlDocument> parse(std::string_view text, std::size_t maxBytes = SIZE_MAX,
                                            XmlRefusal* refusal = nullptr);

    XmlNode firstChild() const;
    // The first child that is an element: the root element.
    XmlNode rootElement() const;

private:
    XmlDocument();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace fw
