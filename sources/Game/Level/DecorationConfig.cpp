// The table of decoration definitions.
#include "sources/Game/Level/DecorationConfig.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

// Parses an XML document into a map of decoration definitions and answers lookups by name. The
// constructors differ in where the document comes from; once a root has been parsed, Read walks
// the Decoration children in order and has ReadDecoration write into each one's map entry. Colours
// go through ReadColor, which takes a value whole or leaves the field alone and adds a line to the
// refusals. Nothing alters the table after construction.
constexpr const char* kDecorationConfigPlace = "DecorationConfig::DecorationConfig";
constexpr const char* kFile = "data/decorations/decorations.xml";

std::string ColorText(const vexo::Color& color)
{
    // With %g a float needs about 12 characters at most, such as -1.17549e-38, so four of them
    // with spaces and the terminator fit in 64 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g %g", static_cast<double>(color.r), static_cast<double>(color.g),
                  static_cast<double>(color.b), static_cast<double>(color.a));
    return text;
}

// The colour of the element's "Value", read whole: three or four numbers
// from 0 to 1 (alpha 1 without a fourth). One that does not read so leaves
// the colour as it was and is noted; an absent Value leaves it too.
void ReadColor(const vexo::xml::parser::Node& element, const std::string& decoration, vexo::Color& color,
               const std::string& file, std::vector<std::string>& refusals)
{
    // The names are searched first because GetAttribute gives the same empty text for an absent
    // Value as for an empty one, and only the absent one passes without a refusal.
    const std::vector<std::string> names = element.GetAttributeNames();
    if (std::find(names.begin(), names.end(), "Value") == names.end())
        return;
    const std::string text = element.GetAttribute("Value");
    vexo::Color read;
    bool whole = vexo::converter::ParseColor(text, read);
    // Both comparisons must hold, so a NaN is refused like 1.2 or -0.1.
    for (const float part : {read.r, read.g, read.b, read.a})
        whole = whole && part >= 0.0f && part <= 1.0f;
    if (whole) {
        color = read;
        return;
    }
    refusals.push_back(file + ":" + std::to_string(element.GetLine()) + ": <" + element.GetName() +
                       "> in Decoration \"" + decoration + "\": Value \"" + text +
                       "\" is no colour (allowed: three or four numbers from 0 to 1): it stays " + ColorText(color));
}

void ReadDecoration(const vexo::xml::parser::Node& element, DecorationDef& def, const std::string& file,
                    std::vector<std::string>& refusals)
{
    using vexo::xml::parser::Node;
    const std::string name = element.GetAttribute("Name");
    // A missing child leaves the field as it was, but a child that is present without its
    // attribute overwrites the field with the empty text.
    if (const Node e = element.FindChild("Background"))
        def.background = e.GetAttribute("Value");
    if (const Node e = element.FindChild("Particles"))
        def.particles = e.GetAttribute("Value");
    if (const Node e = element.FindChild("AmbientColor"))
        ReadColor(e, name, def.ambientColor, file, refusals);
    if (const Node e = element.FindChild("LevelButton")) {
        def.levelButtonAtlas = e.GetAttribute("Atlas");
        def.levelButtonFrame = e.GetAttribute("Frame");
    }
    if (const Node e = element.FindChild("DisabledLevelButton")) {
        def.disabledLevelButtonAtlas = e.GetAttribute("Atlas");
        def.disabledLevelButtonFrame = e.GetAttribute("Frame");
    }
    if (const Node e = element.FindChild("LevelButtonTextColor"))
        ReadColor(e, name, def.levelButtonTextColor, file, refusals);
    if (const Node e = element.FindChild("DisabledLevelButtonTextColor"))
        ReadColor(e, name, def.disabledLevelButtonTextColor, file, refusals);
}

} // namespace

DecorationConfig::DecorationConfig() : DecorationConfig(vexo::filesystem::String(kFile)) {}

DecorationConfig::DecorationConfig(const vexo::filesystem::String& resource)
{
    const vexo::xml::parser::SimpleParser document(resource);
    if (!document.GetRoot())
        throw vexo::GluckBadResource(kDecorationConfigPlace, "Cannot read decorations", resource);
    Read(document, resource.str());
}

DecorationConfig::DecorationConfig(const char* bytes, int length)
{
    const vexo::xml::parser::SimpleParser document(bytes, length);
    if (!document.GetRoot())
        throw vexo::Gluck(kDecorationConfigPlace, "Cannot read decorations");
    // There is no path to report here, so refusals from a document in memory start with this word
    // in place of a file name.
    Read(document, "decorations");
}

DecorationConfig::~DecorationConfig() = default;

void DecorationConfig::Read(const vexo::xml::parser::SimpleParser& document, const std::string& file)
{
    for (const vexo::xml::parser::Node& element : document.GetRoot().GetChildren("Decoration")) {
        const vexo::Atom name(element.GetAttribute("Name"));
        // The reference is to the stored entry itself: when a second "Night" holds only a
        // Background, the Particles read from the first one stay.
        ReadDecoration(element, m_definitions[name], file, m_refusals);
    }
}

const DecorationDef& DecorationConfig::GetDecorationDef(const vexo::Atom& name) const
{
    // Uses find because operator[] would add a default entry for an unknown name, and cannot be
    // called on a const map.
    const auto found = m_definitions.find(name);
    if (found == m_definitions.end())
        throw vexo::Gluck("DecorationConfig::GetDecorationDef",
                          "Decoration with name \"" + name.GetName() + "\" not found");
    return found->second;
}
