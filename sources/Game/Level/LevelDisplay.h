#pragma once
// What the level tells its heads-up display, as an interface the display
// implements (GUIController, sources/Game/Hud/): the score, the pops and
// bonus labels over the field, the time label, the monster goal with the
// flight of a collected monster, and the end of the play. The level owns its
// display, makes it in Level::Attach through the installed maker, and never
// needs more of it than this.
//
// The display lives in a folder above the level, so the level cannot make
// it by name: whoever runs levels installs the maker (GUIController::Install:
// the game screen does when it is made, and so do the stand-in sites of
// tests and tools). With no maker installed a level has no display: it keeps
// its score to itself, shows nothing and its time stays 0.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/math/vector.h"

namespace vexo::lib3d::node {
class Node;
class Text;
} // namespace vexo::lib3d::node
namespace game {
class ScreenBackendSite;
}

struct LevelProfile;
struct LevelSettings;
class Monster;
class Shape;

// The monsters bar as the level's idle timer sees it: the wish for
// attention after a long idle time (the display's MonstersBar).
class LevelMonstersBar {
public:
    virtual void PlayWish() = 0;

protected:
    virtual ~LevelMonstersBar() = default;
};

class LevelDisplay {
public:
    virtual ~LevelDisplay() = default;

    // The score count-up to the new total.
    virtual void OnScoreChanged(const std::int32_t* score) = 0;
    // "+points" over the group's centre.
    virtual void ShowScorePop(const std::vector<Shape*>& group, std::int32_t points) = 0;
    // "combo xN" at the touch point (display pixels).
    virtual void ShowCombo(const vexo::math::Vector2<float>& point, std::int32_t combo) = 0;
    // The lightning bonus at the new bomb's position.
    virtual void ShowBonusLightning(const vexo::math::Vector2<float>& point) = 0;
    // A caption the level placed on the display layer (the end's monster
    // bonus, a copy of "BonusLabel"): moved to show whole within the field
    // as the combo labels do.
    virtual void PlaceCaption(vexo::lib3d::node::Text& label) = 0;
    // The monster goal: reached (a goal is set and that many monsters were
    // collected); set at all.
    virtual bool IsWon() const = 0;
    virtual bool IsMonstersBarEnabled() const = 0;
    // A collected monster flies to the monsters bar (which may take its
    // sprite with Shape::DetachSprite).
    virtual void FlyCollectedMonster(Monster& monster) = 0;
    // The time label: counts from StartTime, only while enabled.
    virtual void StartTime() = 0;
    virtual void SetTimeEnabled(bool enabled) = 0;
    virtual void UpdateTime(float dt) = 0;
    virtual float GetTime() const = 0;
    // The end of the level (won or lost).
    virtual void OnLevelEnd(bool lost) = 0;
    virtual LevelMonstersBar& GetMonstersBar() = 0;

    // Makes the display of a level being attached: display is the game
    // screen's "Default" layer root, site the screen's site (null: none).
    using Maker = std::unique_ptr<LevelDisplay> (*)(vexo::lib3d::node::Node* display, const LevelSettings& settings,
                                                    const LevelProfile* levelProfile, game::ScreenBackendSite* site);
    // Installs the maker every level uses from now on (null: none); answers
    // the previous one.
    static Maker SetMaker(Maker maker);
    // A display from the installed maker; null when none is installed.
    static std::unique_ptr<LevelDisplay> Make(vexo::lib3d::node::Node* display, const LevelSettings& settings,
                                              const LevelProfile* levelProfile, game::ScreenBackendSite* site);
};
