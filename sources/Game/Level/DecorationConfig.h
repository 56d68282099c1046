#pragma once
// The decorations levels are played in, one named by each level type's word
// (LevelTypeName), and any others: background picture, particle effect,
// ambient colour and the look of the level buttons, read once from
// "data/decorations/decorations.xml" and looked up by name.
//
// The file: any root element; its direct children named "Decoration" are read
// in document order (others, and deeper ones, are ignored). "Name" names the
// decoration (absent: the empty name). A decoration met for the first time
// starts from the defaults below; one met again is updated in place. Each of
// these child elements, the first of its name, overwrites its fields:
//   "Background" Value, "Particles" Value, "AmbientColor" Value,
//   "LevelButton" Atlas and Frame, "DisabledLevelButton" Atlas and Frame,
//   "LevelButtonTextColor" Value, "DisabledLevelButtonTextColor" Value.
// Texts are taken as they stand (an absent attribute gives the empty text).
// Colours are three or four numbers from 0 to 1 (alpha 1 when there are
// three), read whole: a colour that does not read so ("0.55 0,6 0.85 1",
// "1 0.95 0.7x", a component above 1) is not taken in part (it would be
// another colour than the one written): the field keeps its value and the
// colour is noted with its line among the file's refusals (the content check
// names them). An absent Value is no refusal: the field keeps its value.
//
// A file that is missing or does not parse (or has no root element) throws
// vexo::GluckBadResource; the process-wide instance is then not made, and
// the next Instance tries again.
#include <map>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/singleton.h"

namespace vexo::filesystem {
class String;
}
namespace vexo::xml::parser {
class SimpleParser;
}

struct DecorationDef {
    std::string background = "data/decorations/main_bg";
    std::string particles = "fx_main_bg";
    vexo::Color ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::string levelButtonAtlas = "data/levelselect/buttons.atlas";
    std::string levelButtonFrame = "day_button";
    std::string disabledLevelButtonAtlas = "data/levelselect/buttons.atlas";
    std::string disabledLevelButtonFrame = "day_button_disabled";
    vexo::Color levelButtonTextColor{1.0f, 1.0f, 1.0f, 1.0f};
    vexo::Color disabledLevelButtonTextColor{0.85f, 0.85f, 0.85f, 1.0f};
};

class DecorationConfig : public vexo::Singleton<DecorationConfig> {
public:
    // Reads "data/decorations/decorations.xml" (through the resources, else
    // as a plain file).
    DecorationConfig();
    // Reads another resource of the same form.
    explicit DecorationConfig(const vexo::filesystem::String& resource);
    // Reads a document in memory; throws vexo::Gluck when it does not parse.
    DecorationConfig(const char* bytes, int length);
    ~DecorationConfig() override;

    // The definition of that name (names compare exactly), valid while the
    // table lives. Throws vexo::Gluck ("DecorationConfig::GetDecorationDef",
    // "Decoration with name \"<name>\" not found") for an unknown name.
    const DecorationDef& GetDecorationDef(const vexo::Atom& name) const;

    const std::map<vexo::Atom, DecorationDef>& GetDefinitions() const { return m_definitions; }
    // The colours the table did not take, one line each:
    // "FILE:LINE: <AmbientColor> in Decoration "Night": Value "0.55 0,6 0.85 1"
    // is no colour (allowed: ...): it stays 1 1 1 1".
    const std::vector<std::string>& GetRefusals() const { return m_refusals; }

private:
    void Read(const vexo::xml::parser::SimpleParser& document, const std::string& file);

    std::map<vexo::Atom, DecorationDef> m_definitions;
    std::vector<std::string> m_refusals;
};
