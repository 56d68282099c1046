#pragma once
// The level's heads-up display, as far as the level and the shapes need it
// now: it registers as the live display, counts the monsters collected into
// its monsters bar, answers the win test, counts the level time like its
// time label (from the first finished action, only while enabled) and
// records what it was asked to show. The drawing of its labels and bar
// joins later behind the same calls.
//
// Main thread only; made by Level::Attach and destroyed with the level.
#include <cstdint>
#include <string>
#include <vector>

#include "sources/Game/ControllerProvider.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::node {
class Node;
}

struct LevelSettings;
struct LevelProfile;
class Monster;
class Shape;

// The monsters bar: counts the monsters flown into it; disabled (and never
// counting) when the level has no monster goal.
class MonstersBar {
public:
    explicit MonstersBar(bool enabled) : m_enabled(enabled) {}
    bool IsEnabled() const { return m_enabled; }
    void CollectMonster(Monster& monster);
    int GetCollectedCount() const { return m_collected; }

private:
    bool m_enabled;
    int m_collected = 0;
};

class GUIController : public ControllerBase<GUIController> {
public:
    GUIController(vexo::lib3d::node::Node* display, const LevelSettings& settings, const LevelProfile* levelProfile);
    ~GUIController();

    // The score count-up target.
    void OnScoreChanged(const std::int32_t* score);
    // The goal is set (starCountGoal not 0) and that many monsters were
    // collected.
    bool IsWon() const;
    bool IsMonstersBarEnabled() const;
    // Flies the monster into the bar (counting it) unless the level is won.
    void FlyCollectedMonster(Monster& monster);

    // The time label: counts from StartTime, only while enabled.
    void StartTime() { m_timeStarted = true; }
    void SetTimeEnabled(bool enabled) { m_timeEnabled = enabled; }
    void UpdateTime(float dt);
    float GetTime() const { return m_time; }
    // The score pop "+" and the points over a removed group; the combo
    // label at an action's touch point; the lightning bonus at a new
    // power-up (field points).
    void ShowScorePop(const std::vector<Shape*>& group, std::int32_t points);
    void ShowCombo(const vexo::math::Vector2<float>& point, std::int32_t combo);
    void ShowBonusLightning(const vexo::math::Vector2<float>& point);
    // The end of the level (the bar plays "Loose" or "Win").
    void OnLevelEnd(bool lost);

    MonstersBar& GetMonstersBar() { return m_bar; }
    std::int32_t GetDisplayedScore() const { return m_score; }
    // What the display was asked to do, in order ("score 120", "fly",
    // "end lost", ...).
    const std::vector<std::string>& GetCalls() const { return m_calls; }

private:
    vexo::lib3d::node::Node* m_display;
    const LevelSettings& m_settings;
    const LevelProfile* m_levelProfile;
    MonstersBar m_bar;
    std::int32_t m_score = 0;
    bool m_timeStarted = false;
    bool m_timeEnabled = true;
    float m_time = 0.0f;
    std::vector<std::string> m_calls;
};
