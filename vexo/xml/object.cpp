#include "vexo/xml/object.h"

#include "vexo/converter.h"

namespace vexo::xml {

bool Object::OnEndNode(Provider&)
{
    return true;
}

bool Object::OnNamedNode(Provider&, const std::string&, const std::wstring&)
{
    return false;
}

void Object::save_attributes(Writer&) {}

bool Object::DispatchNode(Provider& provider, const std::string& name)
{
    if (m_wide) {
        std::wstring wide;
        if (!converter::Utf8ToWide(name, wide))
            return false;
        if (m_wide->OnNode(provider, wide))
            return true;
    }
    return m_narrow && m_narrow->OnNode(provider, name);
}

bool Object::DispatchText(Provider& provider, const std::string& text)
{
    if (m_narrow && m_narrow->OnText(provider, text))
        return true;
    if (!m_wide)
        return false;
    std::wstring wide;
    return converter::Utf8ToWide(text, wide) && m_wide->OnText(provider, wide);
}

bool Object::DispatchAttribute(Provider& provider, const std::string& name, const std::string& value)
{
    if (m_wide) {
        std::wstring wideName;
        std::wstring wideValue;
        if (!converter::Utf8ToWide(name, wideName) || !converter::Utf8ToWide(value, wideValue))
            return false;
        if (m_wide->OnAttribute(provider, wideName, wideValue))
            return true;
    }
    return m_narrow && m_narrow->OnAttribute(provider, name, value);
}

// ---- ObjectANSI ----

ObjectANSI::~ObjectANSI()
{
    m_narrow = nullptr;
}

bool ObjectANSI::OnNode(Provider&, const std::string&)
{
    return false;
}

bool ObjectANSI::OnText(Provider&, const std::string&)
{
    return false;
}

bool ObjectANSI::OnAttribute(Provider&, const std::string&, const std::string&)
{
    return false;
}

// ---- ObjectUnicode ----

ObjectUnicode::~ObjectUnicode()
{
    m_wide = nullptr;
}

bool ObjectUnicode::OnNode(Provider&, const std::wstring&)
{
    return false;
}

bool ObjectUnicode::OnText(Provider&, const std::wstring&)
{
    return false;
}

bool ObjectUnicode::OnAttribute(Provider&, const std::wstring&, const std::wstring&)
{
    return false;
}

} // namespace vexo::xml
