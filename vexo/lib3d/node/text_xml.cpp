// The text node in scene files: its attributes (narrow and wide), the end of
// its element and saving.
#include "vexo/converter.h"
#include "vexo/font/generic_font.h"
#include "vexo/lib3d/node/text.h"

namespace vexo::lib3d::node {

bool Text::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Font") {
        // The implementation is made at the end of the element.
        auto font = std::make_unique<font::GenericFont>(font::makeFontName(value));
        if (!font::isInlineDescription(value))
            m_font_path = filesystem::String(value);
        m_font_reference = value;
        m_impl.reset();
        m_font = std::move(font);
        return true;
    }
    if (name == "Text") {
        set_text_narrow(value, true);
        return true;
    }
    if (name == "Normalize") {
        bool normalize = true;
        if (!converter::ParseBool(value, normalize))
            return false;
        set_normalize(normalize);
        return true;
    }
    if (name == "LayoutRules") {
        int rules = 0;
        if (!text::FindNameValue(text::layoutRulesNames, value, rules))
            return false;
        set_layout_rules(rules);
        return true;
    }
    if (name == "RebuildOnStart") {
        bool rebuild = false;
        if (!converter::ParseBool(value, rebuild))
            return false;
        m_rebuild_on_start = rebuild;
        return true;
    }
    return Renderable::OnAttribute(provider, name, value);
}

bool Text::OnAttribute(xml::Provider& provider, const std::wstring& name, const std::wstring& value)
{
    if (name == L"Text") {
        TextProperty.Set(value);
        return true;
    }
    // Everything else goes to the narrow handler as UTF-8, the system code
    // page, so names and values outside ASCII arrive intact.
    std::string narrowName;
    std::string narrowValue;
    if (!converter::WideToUtf8(name, narrowName) || !converter::WideToUtf8(value, narrowValue))
        return false;
    return OnAttribute(provider, narrowName, narrowValue);
}

bool Text::OnEndNode(xml::Provider& provider)
{
    if (m_font) {
        m_impl.reset();
        create_impl();
    }
    if (m_rebuild_on_start && m_impl)
        m_impl->update_devices();
    return Renderable::OnEndNode(provider);
}

void Text::save_attributes(xml::Writer& writer)
{
    if (!m_font_reference.empty())
        writer.SetAttribute("Font", m_font_reference);
    if (!TextId.Get().empty()) {
        writer.RemoveAttribute("Text");
        writer.SetAttribute("TextId", TextId.Get());
    } else {
        writer.RemoveAttribute("TextId");
        std::string text;
        converter::Convert(m_params.text, text);
        writer.SetAttribute("Text", text);
    }
    Renderable::save_attributes(writer);
}

} // namespace vexo::lib3d::node
