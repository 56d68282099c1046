#pragma once
// The level's heads-up display: the nodes below the game screen's "Default"
// layer root that show the score, the pops of removed groups, the combo and
// lightning bonus labels, the level time (TimeLabel) and the monsters bar
// (MonstersBar), driven from the gameplay. It also answers the win test.
//
// The level knows it as its LevelDisplay: built by Level::Attach through the
// installed maker (GUIController::Install; registering as the live
// ControllerBase<GUIController>) and destroyed with the level. Every node, property and
// animation it uses is checked when it is built: a missing one throws
// vexo::Gluck with place "GUIController::GUIController" ("MonstersBar::
// MonstersBar" for the bar's) naming it.
//
// The score counts up from the shown value to each new total over
// kCountUpSeconds (sine ease-out, played as "ScoreAnim", so a new total
// counts on from what shows), written with "," between groups of three
// digits. A pop copies "added_score" over the group with "+points", a start
// scale of p / kPopSmallPointsPerScale + kPopSmallScale below
// kPopLargePoints points, else p / kPopLargePointsPerScale + 1 (at most
// kPopMaxScale), drifts kPopRise pixels up for kPopDriftSeconds and grows
// to 1 + p / kPopGrowPointsPerScale in kPopGrowSeconds, to kPopMaxGrowScale
// at most. A pop stays whole within the field as the display shows it: no
// scale of it is larger than the field holds, and where its room over its
// life (start, drift, growth) would cross the field's edge, it starts
// that much further in. The combo label copies
// "BonusLabel" with the phrase "combo" + " x" + count; the lightning bonus
// copies "BonusLightning". Copies get "Start", "Combo" or "Bonus"; the
// scene's animations remove them.
//
// A combo label and a score pop never cover each other. The label goes to
// the touch point, moved across as far as it takes to show whole within the
// field's walls over its animation (as a pop does; the end's monster bonus
// labels too, PlaceCaption); when the room it takes over its life (from there
// kComboRise up, at up to kComboPeakScale, as the scene's "Combo" animation
// moves and springs it) meets the room a live pop takes over its own (its
// start, its drift and its growth; a lightning strike leaves several), the
// label moves up or down to the nearest place clear of every pop, between
// the field's bottom and its top where there is one. A pop that comes
// later and meets a label still showing hides the label: the newer score
// takes its place.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Hud/MonstersBar.h"
#include "sources/Game/Level/ControllerProvider.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Node;
class Text;
} // namespace vexo::lib3d::node
namespace game {
class ScreenBackendSite;
}

struct LevelSettings;
struct LevelProfile;
class Level;
class Monster;
class Shape;
class TimeLabel;

// Told what a display is asked to show, in the order the level asks it: a
// seam for tests that watch the display (the game sets none, and a display
// without one keeps nothing of what it showed).
class HudObserver {
public:
    virtual ~HudObserver() = default;
    // The score counts up to a new total.
    virtual void OnScoreCountUp(std::int32_t score) = 0;
    virtual void OnScorePop(std::int32_t points) = 0;
    virtual void OnCombo(std::int32_t combo) = 0;
    virtual void OnBonusLightning() = 0;
    // A collected monster flies to the bar (the level not yet won).
    virtual void OnMonsterFlight() = 0;
    virtual void OnLevelEnd(bool lost) = 0;
};

class GUIController : public ControllerBase<GUIController>,
                      public vexo::animation::AnimationDependent,
                      public LevelDisplay {
public:
    // The score's count-up, in seconds.
    static constexpr float kCountUpSeconds = 0.5f;
    // A pop's start scale: pops of fewer points than kPopLargePoints start
    // from kPopSmallScale and grow by 1 every kPopSmallPointsPerScale points;
    // larger ones from 1 by 1 every kPopLargePointsPerScale points, never
    // above kPopMaxScale.
    static constexpr std::int32_t kPopLargePoints = 150;
    static constexpr float kPopSmallScale = 0.7f;
    static constexpr float kPopSmallPointsPerScale = 500.0f;
    static constexpr float kPopLargePointsPerScale = 2000.0f;
    static constexpr float kPopMaxScale = 2.3f;
    // A pop's drift up (pixels) and its length, in seconds.
    static constexpr float kPopRise = 20.0f;
    static constexpr float kPopDriftSeconds = 0.8f;
    // A pop grows by 1 every kPopGrowPointsPerScale points, over
    // kPopGrowSeconds, to kPopMaxGrowScale at most: a few hundred points
    // already grow it to more than twice the size; a combo's thousands would
    // make it a third of the field high, blurred and past the walls.
    static constexpr float kPopGrowPointsPerScale = 250.0f;
    static constexpr float kPopGrowSeconds = 0.2f;
    static constexpr float kPopMaxGrowScale = 2.5f;
    // A pop keeps this far (pixels) inside the field's edges: the outline
    // of its letters reaches past its text box (its 2 pixels at the largest
    // scale, and the smoothing round it).
    static constexpr float kPopFieldMargin = 8.0f;
    // The combo label's rise and its largest scale in the scene's "Combo"
    // animation (content/data/screens/game_default.scene: up 40 px, from
    // 0.3 to 1.2 along the elastic curve, whose peak of about 1.088 gives
    // 0.3 + 0.9 x 1.088), and the gap it keeps from a pop.
    static constexpr float kComboRise = 40.0f;
    static constexpr float kComboPeakScale = 1.28f;
    static constexpr float kCaptionGap = 4.0f;

    // display: the game screen's "Default" layer root; site: the game
    // screen's site, whose controls hold "MonsterButton" (null: none).
    GUIController(vexo::lib3d::node::Node* display, const LevelSettings& settings, const LevelProfile* levelProfile,
                  game::ScreenBackendSite* site = nullptr);
    ~GUIController() override;

    // Makes GUIController the display every level makes at attach
    // (LevelDisplay::SetMaker). The game screen does so when it is made; the
    // stand-in sites of tests and tools do too.
    static void Install();

    // The score count-up to the new total.
    void OnScoreChanged(const std::int32_t* score) override;
    // "+points" over the group's centre.
    void ShowScorePop(const std::vector<Shape*>& group, std::int32_t points) override;
    // "combo xN" at the touch point (the tapped shape's physics position),
    // on the display layer through the field camera as the pop, and clear
    // of the action's pop.
    void ShowCombo(const vexo::math::Vector2<float>& point, std::int32_t combo) override;
    // The lightning bonus at the new bomb's position.
    void ShowBonusLightning(const vexo::math::Vector2<float>& point) override;
    // A caption copied from "BonusLabel" on the display layer (a combo
    // label, the end's monster bonus): moved across so that all of it shows
    // within the field over its "Combo" animation (kPopFieldMargin inside
    // its walls, as a pop), then up or down clear of the pops.
    void PlaceCaption(vexo::lib3d::node::Text& label) override;
    // The goal is set (starCountGoal not 0) and that many monsters were
    // collected.
    bool IsWon() const override;
    bool IsMonstersBarEnabled() const override;
    // Unless the level is won: a trail on the monster's sprite, then (still
    // not won) the bar collects it.
    void FlyCollectedMonster(Monster& monster) override;

    // The time label: counts from StartTime, only while enabled.
    void StartTime() override;
    void SetTimeEnabled(bool enabled) override;
    void UpdateTime(float dt) override;
    float GetTime() const override;
    // The end of the level: the time label stops pulsing, the bar plays
    // "Loose" or "Win".
    void OnLevelEnd(bool lost) override;

    MonstersBar& GetMonstersBar() override { return *m_bar; }
    TimeLabel& GetTimeLabel() { return *m_timeLabel; }
    std::int32_t GetDisplayedScore() const { return m_displayedScore; }
    vexo::lib3d::node::Text* GetScoreLabel() const { return m_scoreLabel; }
    // The observer told of what the display shows from now on (null: none).
    void SetObserver(std::shared_ptr<HudObserver> observer) { m_observer = std::move(observer); }
    const std::shared_ptr<HudObserver>& GetObserver() const { return m_observer; }

    // The count-up's setter: shows the value when it differs.
    void SetDisplayedScore(std::int32_t value);

private:
    // A caption's room over its life, in its parent's space, while it lives.
    struct Caption {
        vexo::WowPtr<vexo::lib3d::node::Node> node;
        vexo::math::Rect<float> room;
    };
    // Moves the combo label clear of the live pops (see above).
    void KeepClearOfPops(vexo::lib3d::node::Text& label);
    // The captions whose nodes still show.
    static void Prune(std::vector<Caption>& captions);

    vexo::lib3d::node::Node* m_root;
    std::unique_ptr<MonstersBar> m_bar;
    std::unique_ptr<TimeLabel> m_timeLabel;
    vexo::lib3d::node::Text* m_scoreLabel;
    vexo::lib3d::node::Text* m_popTemplate;
    // The score pops and the combo labels that show.
    std::vector<Caption> m_pops;
    std::vector<Caption> m_combos;
    std::int32_t m_displayedScore = 0;
    // The named count-up outlives the display unless stopped with it.
    std::shared_ptr<vexo::animation::AnimationToken> m_countUp;
    const LevelSettings& m_settings;
    const LevelProfile* m_levelProfile;
    std::shared_ptr<HudObserver> m_observer;
};

// The score as the label shows it: decimal digits with "," before every
// group of three counted from the right ("1,234,567"; "-1,000").
std::string FormatScore(std::int32_t score);
// The mean of the shapes' physics positions; (0, 0) for none.
vexo::math::Vector2<float> GroupCentroid(const std::vector<Shape*>& group);
// The running level's display as a GUIController (null: none, or another
// kind).
GUIController* HudOf(const Level& level);
