#pragma once
// The monsters bar of the heads-up display: the monster icon "Monster" that
// reacts to the game, the count of monsters collected ("MonstersLabel") and
// the level's goal ("RequiredMonstersLabel").
//
// A level whose starCountGoal is 0 gets a disabled bar: "MonstersBar" is
// hidden, nothing is bound, CollectMonster counts nothing and PlayWish,
// PlayWin and PlayLoose do nothing; such a bar has no icon to give.
//
// Otherwise the bar checks its button and nodes when built (a missing one
// throws vexo::Gluck with place "MonstersBar::MonstersBar" naming it),
// greets with "Hey", answers the icon's "FinishAnimation" with "Idle" and a
// press of the button "MonsterButton" with one of "TouchWish", "TouchHey",
// "TouchWin" (vexo::Rand() % 3). The press connection and every node
// handler end with the bar: nodes that outlive it call nothing.
//
// CollectMonster takes the monster's sprite out of the field into the
// display layer, just behind the icon, links it to the icon as "Monster",
// loads "data/monsters/monster_collect.anim" (the flight and the removal)
// and counts it. The counter changes by a copy of the counter label raised
// by a twelfth of the field width, linked to the old one as "OldText", with
// the 2-vector property "Offset" and the event "Change"; its "Finish" ends
// the change. A count during a change only rewrites the copy's text.
//
// Main thread only; owned by the display.
#include <memory>

#include "sources/Game/Level/LevelDisplay.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Node;
class Sprite;
class Text;
} // namespace vexo::lib3d::node
namespace game::controls {
class ControlCollection;
}
namespace yacsi {
class ScopedConnection;
}

struct LevelSettings;
class Monster;

class MonstersBar : public LevelMonstersBar {
public:
    // root: the display's root; controls: the game screen's controls (null
    // when the screen has none).
    MonstersBar(vexo::lib3d::node::Node* root, const LevelSettings& settings,
                game::controls::ControlCollection* controls);
    ~MonstersBar();
    MonstersBar(const MonstersBar&) = delete;
    MonstersBar& operator=(const MonstersBar&) = delete;

    bool IsEnabled() const { return m_enabled; }
    int GetCollectedCount() const { return m_collected; }
    // Nothing when disabled; otherwise the flight into the bar and the count.
    void CollectMonster(Monster& monster);
    void PlayWish() override;
    void PlayWin();
    void PlayLoose();
    // The icon "Monster"; null when disabled.
    vexo::lib3d::node::Sprite* GetMonsterIcon() const { return m_icon.get(); }
    // The newest counter label; null when disabled.
    vexo::lib3d::node::Text* GetCounterLabel() const { return m_counter; }
    vexo::lib3d::node::Text* GetRequiredLabel() const { return m_required; }
    bool IsChanging() const { return m_changing; }

private:
    void OnButtonPressed();
    void OnIconAnimationFinished();
    void UpdateCounter();
    void PlayOnIcon(const char* event);

    int m_collected = 0;
    bool m_enabled = true;
    // Weak: the loss window takes the icon into its own scene, which may go
    // first.
    vexo::WowPtr<vexo::lib3d::node::Sprite> m_icon;
    vexo::lib3d::node::Text* m_counter = nullptr;
    vexo::lib3d::node::Text* m_required = nullptr;
    bool m_changing = false;
    vexo::WowPtr<vexo::lib3d::node::Node> m_root;
    // Read by node handlers, which may outlive the bar: null once it is gone.
    std::shared_ptr<MonstersBar*> m_self;
    std::unique_ptr<yacsi::ScopedConnection> m_press;
};
