#pragma once
// The button of one level on the level selection.
//
// Built from the scene "data/levelselect/level_button.scene" (its root is
// the button sprite) and set up from the level's progress record and the
// look that the decoration definitions give the level's environment: the
// button picture ("LevelButton" or, locked, "DisabledLevelButton"), the
// number's colour ("LevelButtonTextColor" / "DisabledLevelButtonTextColor"),
// hidden or shown stars ("HideStars" / "ShowStars") and "TurnOn" on
// "Star1".."Star3" for the stars of a completed level. A level type with no
// decoration takes the default decoration's look.
//
// Copies stay level buttons (clone makes a LevelButton).
#include "vexo/lib3d/node/sprite.h"

struct LevelProfile;

class LevelButton : public vexo::lib3d::node::Sprite {
public:
    static constexpr const char* kScene = "data/levelselect/level_button.scene";

    LevelButton(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    LevelButton(const LevelButton& source);

    vexo::lib3d::node::Node* clone() const override;

    // A new button under the parent, from kScene. Throws
    // vexo::GluckBadResource ("vexo::lib3d::node::CreateFromResource",
    // "error parsing resource", the scene) when it cannot be read.
    static LevelButton* Create(vexo::lib3d::node::Node* parent);

    // Sets the button up for the level; may run again on the same button.
    void Setup(const LevelProfile& level);
};
