// The table of decoration definitions.
#include "sources/Game/Level/DecorationConfig.h"

#include <string>

#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

constexpr const char* kDecorationConfigPlace = "DecorationConfig::DecorationConfig";
constexpr const char* kFile = "data/decorations/decorations.xml";

// Red, green, blue and alpha in order, each changed only when its number
// reads; reading stops at the first that does not. Without a fourth number
// alpha becomes 1.
void ReadColor(const vexo::xml::parser::Node& element, vexo::Color& color)
{
    const std::string text = element.GetAttribute("Value");
    const char* p = text.data();
    const char* const end = p + text.size();
    float* const components[] = {&color.r, &color.g, &color.b, &color.a};
    for (int i = 0; i < 4; ++i) {
        float value = 0.0f;
        const char* next = vexo::converter::ParseFloat(p, end, value);
        if (!next) {
            if (i == 3)
                color.a = 1.0f;
            return;
        }
        *components[i] = value;
        p = next;
    }
}

void ReadDecoration(const vexo::xml::parser::Node& element, DecorationDef& def)
{
    using vexo::xml::parser::Node;
    if (const Node e = element.FindChild("Background"))
        def.background = e.GetAttribute("Value");
    if (const Node e = element.FindChild("Particles"))
        def.particles = e.GetAttribute("Value");
    if (const Node e = element.FindChild("AmbientColor"))
        ReadColor(e, def.ambientColor);
    if (const Node e = element.FindChild("LevelButton")) {
        def.levelButtonAtlas = e.GetAttribute("Atlas");
        def.levelButtonFrame = e.GetAttribute("Frame");
    }
    if (const Node e = element.FindChild("DisabledLevelButton")) {
        def.disabledLevelButtonAtlas = e.GetAttribute("Atlas");
        def.disabledLevelButtonFrame = e.GetAttribute("Frame");
    }
    if (const Node e = element.FindChild("LevelButtonTextColor"))
        ReadColor(e, def.levelButtonTextColor);
    if (const Node e = element.FindChild("DisabledLevelButtonTextColor"))
        ReadColor(e, def.disabledLevelButtonTextColor);
}

} // namespace

DecorationConfig::DecorationConfig() : DecorationConfig(vexo::filesystem::String(kFile)) {}

DecorationConfig::DecorationConfig(const vexo::filesystem::String& resource)
{
    const vexo::xml::parser::SimpleParser document(resource);
    if (!document.GetRoot())
        throw vexo::GluckBadResource(kDecorationConfigPlace, "Cannot read decorations", resource);
    Read(document);
}

DecorationConfig::DecorationConfig(const char* bytes, int length)
{
    const vexo::xml::parser::SimpleParser document(bytes, length);
    if (!document.GetRoot())
        throw vexo::Gluck(kDecorationConfigPlace, "Cannot read decorations");
    Read(document);
}

DecorationConfig::~DecorationConfig() = default;

void DecorationConfig::Read(const vexo::xml::parser::SimpleParser& document)
{
    for (const vexo::xml::parser::Node& element : document.GetRoot().GetChildren("Decoration")) {
        const vexo::Atom name(element.GetAttribute("Name"));
        ReadDecoration(element, m_definitions[name]);
    }
}

const DecorationDef& DecorationConfig::GetDecorationDef(const vexo::Atom& name) const
{
    const auto found = m_definitions.find(name);
    if (found == m_definitions.end())
        throw vexo::Gluck("DecorationConfig::GetDecorationDef",
                          "Decoration with name \"" + name.GetName() + "\" not found");
    return found->second;
}
