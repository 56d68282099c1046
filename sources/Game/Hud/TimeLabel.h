#pragma once
// The heads-up display's level time: the text node "TimeLabel" counting the
// seconds of play with one decimal, turning from white through yellow to red
// and pulsing faster as the star time comes near.
//
// It counts only after Start (the level calls it after every finished
// action) and only while enabled (the level clears the flag while a
// tutorial hint shows). Update (dt): time += dt; in the frame in which the
// time reaches the star time the label's node animation "Pulse" stops and
// "Finish" is broadcast on the label (not recursive), once. Then the text is
// the whole seconds and the first decimal, both rounded down ("9.9" for
// 9.96 s), written only when it changes; below the star time the material
// colour goes (1, 1, 1 - m, 1) for m = time / (starTime / 2) in the first
// half and (1, 1 - m, 0, 1) for m = time / (starTime / 2) - 1 in the second,
// the 2-vector property "TargetScale" becomes min(time / starTime x
// kPulseGrowth + 1, kPulseMaxScale) on both axes and the speed of "Pulse"
// time / starTime + 1. From the star time on only the text changes.
//
// "Pulse" is found by name among the label's node animations while it
// plays; a Sequence or a Combine takes the speed, other kinds play on at
// their own pace.
//
// Main thread only; owned by the display.
#include <string>

namespace vexo::lib3d::node {
class Node;
class Text;
} // namespace vexo::lib3d::node

class TimeLabel {
public:
    // The pulse's target scale grows by up to kPulseGrowth as the star time
    // comes near, never above kPulseMaxScale.
    static constexpr float kPulseGrowth = 0.4f;
    static constexpr float kPulseMaxScale = 1.4f;

    // The text node "TimeLabel" below root (recursive search), with its
    // "TargetScale" property and "Pulse" animation; a missing one throws
    // vexo::Gluck with place "GUIController::GUIController" naming it.
    TimeLabel(vexo::lib3d::node::Node* root, float starTime);

    // Starts counting; further calls change nothing.
    void Start() { m_started = true; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsStarted() const { return m_started; }
    bool IsEnabled() const { return m_enabled; }
    void Update(float dt);
    // Stops "Pulse" and sets the label's Scale to (1, 1).
    void StopPulse();
    float GetTime() const { return m_time; }
    float GetStarTime() const { return m_starTime; }
    vexo::lib3d::node::Text* GetLabel() const { return m_label; }

private:
    void OnStarTimeReached();
    void Refresh();

    bool m_enabled = true;
    bool m_started = false;
    float m_time = 0.0f;
    float m_starTime;
    vexo::lib3d::node::Text* m_label;
};

// The time as its label shows it: whole seconds "." first decimal, both
// rounded down (12.37 gives "12.3"; below 0 gives "0.0").
std::wstring FormatOneDecimal(float seconds);
