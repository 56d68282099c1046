#pragma once
// Random access to a whole XML document: look children up by name, list the
// children of one name, read attributes in any order.
//
//     vexo::xml::parser::SimpleParser parser(vexo::filesystem::String("data/levels/a.xml"));
//     vexo::xml::parser::Node root = parser.GetRoot();
//     if (!root) ... // missing or malformed document
//     for (const auto& row : root.GetChildren("Row"))
//         row.GetAttribute("a");
//
// Documents are parsed without network access and without loading or
// substituting external entities or DTDs; blank text nodes are dropped.
#include <memory>
#include <string>
#include <vector>

#include "vexo/nocopy.h"

struct _xmlDoc;
struct _xmlNode;

namespace vexo::filesystem {
class String;
}

namespace vexo::xml::parser {

// A non-owning handle on one node of a parser's document, valid while the
// parser lives; a default handle is "none".
class Node {
public:
    Node() = default;
    explicit Node(_xmlNode* node) : m_node(node) {}

    bool IsValid() const { return m_node != nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    _xmlNode* GetHandle() const { return m_node; }

    std::string GetName() const;
    // The value of the attribute with exactly that name (its first text
    // child), or the empty text when it is absent or empty.
    std::string GetAttribute(const std::string& name) const;
    // The names of the element's attributes in document order.
    std::vector<std::string> GetAttributeNames() const;
    // The same as wide text (the empty text if it were not valid UTF-8).
    std::wstring GetAttributeW(const std::string& name) const;
    // The element children in document order.
    std::vector<Node> GetChildren() const;
    // The element children with that name in document order; an empty name
    // gives all element children.
    std::vector<Node> GetChildren(const std::string& name) const;
    // The first child of any kind with that name ("text" finds a text node), or none.
    Node FindChild(const std::string& name) const;
    bool HasChild(const std::string& name) const;
    // The text content of the first child; vexo::Gluck "No data in " + name
    // when the node has no child. A first child without text (an element)
    // gives the empty text.
    std::string GetValue() const;
    // The line of the document the node begins on; 0 for none.
    int GetLine() const;

private:
    _xmlNode* m_node = nullptr;
};

class SimpleParser : private Nocopy {
public:
    // Opens the name through the resource manager, else as a plain file
    // (relative to the working folder). When neither opens: with
    // createWhenMissing a new empty document (no root), else IsOk() is false.
    // A document that does not parse leaves no document and no root.
    explicit SimpleParser(const filesystem::String& name, bool createWhenMissing = false);
    // Parses the memory block.
    SimpleParser(const char* bytes, int length);
    virtual ~SimpleParser();

    // A parser over the resource of that name, or null when it does not open
    // (no plain-file fallback).
    static std::unique_ptr<SimpleParser> Create(const std::string& name);

    Node GetRoot() const;
    bool IsOk() const { return m_ok; }
    _xmlDoc* GetDocument() const { return m_document; }

private:
    SimpleParser() = default;
    void ParseBytes(const char* bytes, int length);

    _xmlDoc* m_document = nullptr;
    _xmlNode* m_root = nullptr;
    bool m_ok = true;
};

} // namespace vexo::xml::parser
