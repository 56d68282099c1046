#include "vexo/xml/parser/simple_parser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <vector>

#include "vexo/converter.h"
#include "vexo/filesystem/file.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/document_guard.h"
#include "vexo/xml/entity_guard.h"

namespace vexo::xml::parser {

namespace {

// Never a network access; external entities and DTDs are neither loaded nor
// substituted (no XML_PARSE_NOENT, XML_PARSE_DTDLOAD); blank text nodes are
// not kept.
constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS;

void QuietErrors(void*, xmlErrorPtr) {}

const char* Chars(const xmlChar* text)
{
    return reinterpret_cast<const char*>(text);
}

bool NameIs(const xmlNode* node, const std::string& name)
{
    return node->name && name == Chars(node->name);
}

// Whole documents; one larger than a document may be is not read (an empty
// result, which parses to no document).
std::vector<char> ReadWhole(resource::Resource& resource)
{
    const std::int32_t size = resource.GetSize();
    if (!DocumentGuard().Announce(size))
        return {};
    std::vector<char> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes.empty()) {
        const std::int32_t got = resource.Read(bytes.data(), size);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return bytes;
}

std::vector<char> ReadWhole(filesystem::StdioFile& file)
{
    const std::int32_t size = file.GetSize();
    if (!DocumentGuard().Announce(size))
        return {};
    std::vector<char> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes.empty()) {
        const std::int32_t got = file.Read(bytes.data(), size);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    return bytes;
}

} // namespace

// ---- Node ----

std::string Node::GetName() const
{
    return m_node && m_node->name ? std::string(Chars(m_node->name)) : std::string();
}

std::string Node::GetAttribute(const std::string& name) const
{
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return std::string();
    for (xmlAttr* attribute = m_node->properties; attribute; attribute = attribute->next) {
        if (!attribute->name || name != Chars(attribute->name))
            continue;
        const xmlNode* text = attribute->children;
        if (text && text->content)
            return std::string(Chars(text->content));
        return std::string();
    }
    return std::string();
}

std::vector<std::string> Node::GetAttributeNames() const
{
    std::vector<std::string> names;
    if (!m_node || m_node->type != XML_ELEMENT_NODE)
        return names;
    for (xmlAttr* attribute = m_node->properties; attribute; attribute = attribute->next)
        if (attribute->name)
            names.emplace_back(Chars(attribute->name));
    return names;
}

std::wstring Node::GetAttributeW(const std::string& name) const
{
    std::wstring wide;
    if (!converter::Utf8ToWide(GetAttribute(name), wide))
        wide.clear();
    return wide;
}

std::vector<Node> Node::GetChildren() const
{
    return GetChildren(std::string());
}

std::vector<Node> Node::GetChildren(const std::string& name) const
{
    std::vector<Node> children;
    if (!m_node)
        return children;
    for (xmlNode* child = m_node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (name.empty() || NameIs(child, name)))
            children.emplace_back(child);
    return children;
}

Node Node::FindChild(const std::string& name) const
{
    if (m_node)
        for (xmlNode* child = m_node->children; child; child = child->next)
            if (NameIs(child, name))
                return Node(child);
    return Node();
}

bool Node::HasChild(const std::string& name) const
{
    return FindChild(name).IsValid();
}

int Node::GetLine() const
{
    return m_node ? static_cast<int>(xmlGetLineNo(m_node)) : 0;
}

std::string Node::GetValue() const
{
    if (!m_node || !m_node->children)
        throw Gluck("vexo::xml::parser::Node::GetValue", "No data in " + GetName());
    const xmlNode* first = m_node->children;
    return first->content ? std::string(Chars(first->content)) : std::string();
}

// ---- SimpleParser ----

SimpleParser::SimpleParser(const filesystem::String& name, bool createWhenMissing)
{
    if (std::unique_ptr<resource::Resource> resource = resource::Manager::CreateResource(name)) {
        const std::vector<char> bytes = ReadWhole(*resource);
        ParseBytes(bytes.data(), static_cast<int>(bytes.size()));
        return;
    }
    filesystem::StdioFile file(name, filesystem::StdioFile::ModeRead);
    if (file.IsOpen()) {
        const std::vector<char> bytes = ReadWhole(file);
        file.Close();
        ParseBytes(bytes.data(), static_cast<int>(bytes.size()));
        return;
    }
    if (createWhenMissing)
        m_document = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    else
        m_ok = false;
}

SimpleParser::SimpleParser(const char* bytes, int length)
{
    ParseBytes(bytes, length);
}

SimpleParser::~SimpleParser()
{
    if (m_document)
        xmlFreeDoc(m_document);
}

std::unique_ptr<SimpleParser> SimpleParser::Create(const std::string& name)
{
    std::unique_ptr<resource::Resource> resource = resource::Manager::CreateResource(filesystem::String(name));
    if (!resource)
        return nullptr;
    std::unique_ptr<SimpleParser> parser(new SimpleParser());
    const std::vector<char> bytes = ReadWhole(*resource);
    parser->ParseBytes(bytes.data(), static_cast<int>(bytes.size()));
    return parser;
}

void SimpleParser::ParseBytes(const char* bytes, int length)
{
    // A document beyond the guard's bounds fails like a malformed one.
    if (!bytes || length <= 0 || !DocumentGuard::Check(bytes, static_cast<std::size_t>(length)))
        return;
    InstallEntityGuard();
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return;
    // The library's messages are not printed: a failed parse shows as a missing root.
    context->sax->serror = &QuietErrors;
    m_document = xmlCtxtReadMemory(context, bytes, length, nullptr, nullptr, kOptions);
    xmlFreeParserCtxt(context);
    if (m_document)
        m_root = xmlDocGetRootElement(m_document);
}

Node SimpleParser::GetRoot() const
{
    return Node(m_root);
}

} // namespace vexo::xml::parser
