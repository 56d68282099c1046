// The button of one level on the level selection.
#include "sources/Game/Screens/LevelButton.h"

#include <memory>
#include <string>

#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/text.h"

using vexo::lib3d::node::Node;

namespace {

// The look of the level's environment. A level type without a decoration of
// its own (an unknown type, or content that lacks it) takes the default
// decoration's look: a button still shows instead of stopping the screen.
const DecorationDef& LookOf(int levelType)
{
    static const DecorationDef kDefault;
    const DecorationConfig& config = DecorationConfig::Instance();
    const auto& definitions = config.GetDefinitions();
    auto found = definitions.find(vexo::Atom(FindEnvironmentIndex(levelType).value_or(std::string())));
    return found != definitions.end() ? found->second : kDefault;
}

} // namespace

LevelButton::LevelButton(const vexo::Atom& name, Node* parent) : Sprite(name, parent) {}

LevelButton::LevelButton(const LevelButton& source) : vexo::WowPointable(), vexo::xml::Object(), Sprite(source) {}

Node* LevelButton::clone() const
{
    return new LevelButton(*this);
}

LevelButton* LevelButton::Create(Node* parent)
{
    // Held here until its scene has read; a button that fails goes (and
    // leaves the parent, a node's deletion unlinking it first).
    std::unique_ptr<LevelButton> button(new LevelButton(vexo::Atom("LevelButton"), parent));
    if (vexo::lib3d::node::ReadScene(*button, vexo::filesystem::String(kScene)))
        return button.release();
    throw vexo::GluckBadResource("vexo::lib3d::node::CreateFromResource", "error parsing resource",
                                 vexo::filesystem::String(kScene));
}

void LevelButton::Setup(const LevelProfile& level)
{
    set_layout_properties(std::make_unique<vexo::lib3d::node::layout::StackProperties>(1.0f));

    const DecorationDef& look = LookOf(level.levelType);
    const bool locked = level.locked != 0;
    if (locked)
        set_atlas_frame(vexo::filesystem::String(look.disabledLevelButtonAtlas),
                        vexo::Atom(look.disabledLevelButtonFrame));
    else
        set_atlas_frame(vexo::filesystem::String(look.levelButtonAtlas), vexo::Atom(look.levelButtonFrame));

    get_broadcast().broadcast(vexo::Atom(locked ? "HideStars" : "ShowStars"), true);

    namespace names = scene_names::levelbutton;
    const scene_names::Scope scope(*this);
    scene_names::Verify(scope, {names::kAll});
    auto* number = &scene_names::Require<vexo::lib3d::node::Text>(scope, names::kNumber);
    number->set_text_narrow(std::to_string(level.number), false);
    number->set_material_color(locked ? look.disabledLevelButtonTextColor : look.levelButtonTextColor);

    if (level.HasFlag(LevelProfile::FlagCompleted)) {
        const scene_names::Expected* const stars[] = {&names::kStar1, &names::kStar2, &names::kStar3};
        for (int n = 1; n <= 3; ++n) {
            if (!level.HasFlag(n - 1))
                continue;
            if (Node* star = scene_names::Find(scope, *stars[n - 1]))
                star->get_broadcast().broadcast(vexo::Atom("TurnOn"), true);
        }
    }
}
