#include "vexo/xml/element_writer.h"

namespace vexo::xml {

namespace {

void Escape(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c; break;
        }
    }
}

} // namespace

void ElementWriter::SetAttribute(const std::string& name, const std::string& value)
{
    for (auto& attribute : m_attributes)
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    m_attributes.emplace_back(name, value);
}

void ElementWriter::RemoveAttribute(const std::string& name)
{
    std::erase_if(m_attributes, [&](const auto& attribute) { return attribute.first == name; });
}

void ElementWriter::AddChild(const std::string& name, Object& object)
{
    m_children.push_back(std::make_unique<ElementWriter>(name));
    object.save_attributes(*m_children.back());
}

const std::string* ElementWriter::FindAttribute(const std::string& name) const
{
    for (const auto& attribute : m_attributes)
        if (attribute.first == name)
            return &attribute.second;
    return nullptr;
}

std::string ElementWriter::ToXml() const
{
    std::string out;
    Print(out);
    return out;
}

void ElementWriter::Print(std::string& out) const
{
    out += '<';
    out += m_name;
    for (const auto& [name, value] : m_attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        Escape(out, value);
        out += '"';
    }
    if (m_children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const auto& child : m_children)
        child->Print(out);
    out += "</";
    out += m_name;
    out += '>';
}

} // namespace vexo::xml
