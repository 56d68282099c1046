#pragma once
// The credits screen: a column of credit texts ("credits1" .. "credits" +
// kCreditTexts of the dictionary, then the platform's copyright notice at
// half size) built from the scene's hidden "TextPrototype", rolled upwards
// at a pace tied to its length. A touch after the back button has entered
// stops the roll and leaves the column to the scroll control "scroll"; the
// back button, the back key, or the end of the roll (after a pause of
// kPauseAfterRoll) slide the screen out and raise the exit "Menu".
//
// Geometry, with W x H the Default root's local bounds and step = H /
// kStepsPerScreen:
// the texts are stacked downwards from -(H + step) in the column, each
// followed by a gap of step; the column sits at the top of the scroll target
// ("ScrollTarget", a Void of W x content height placed at (W / 2, H -
// content height)), so the first text lies just below the bottom edge; the
// roll starts raised by RollLead, with that text in view at once.
#include <memory>

#include "sources/Game/Screens/MenuScreen.h"
#include "vexo/input/events.h"
#include "vexo/input/listener.h"
#include "vexo/math/vector.h"

namespace game::controls {
class Scroll;
}
namespace vexo::animation {
class AnimationToken;
}
namespace vexo::lib3d::node {
class Node;
class Void;
} // namespace vexo::lib3d::node

class CreditsScreen : public MenuScreen, public vexo::input::Listener<vexo::input::TouchEvent> {
public:
    static constexpr int kCreditTexts = 7;
    // The gap between texts (and below the screen at the start): this many
    // to a screen height.
    static constexpr float kStepsPerScreen = 14.0f;
    // The roll's seconds per screen height of content, and the pause after
    // it.
    static constexpr float kSecondsPerScreen = 6.0f;
    static constexpr float kPauseAfterRoll = 2.0f;
    // Where the automatic roll starts: the column raised until its first
    // text (of the height given) stands a step above the bottom edge, so
    // that the credits show from the first frame.
    static constexpr float RollLead(float step, float firstHeight) { return step + firstHeight + step; }
    // The back button's entrance: a pause, then an elastic slide in from the
    // left (seconds).
    static constexpr float kEntrancePause = 0.2f;
    static constexpr float kEntranceTime = 0.5f;
    // The slide-out: a pause, then the button and the column (seconds).
    static constexpr float kExitPause = 0.2f;
    static constexpr float kButtonExitTime = 0.3f;
    static constexpr float kColumnExitTime = 0.4f;

    CreditsScreen();
    // Stops the automatic roll.
    ~CreditsScreen() override;

    // Binds the back button and finds the scroll control.
    std::vector<scene_names::List> GetSceneNames() const override;
    void Setup() override;
    // The back button's entrance, the column and the automatic roll.
    void OnStart() override;
    // Ignored while locked; otherwise locks for good, switches input off and
    // slides out: kExitPause, then the button leaves to the left
    // (kButtonExitTime) while the column drops away (kColumnExitTime), then
    // "Menu".
    void OnBack() override;

    // Touches from the engine's bus: one that begins after the unlock stops
    // the automatic roll.
    void OnEvent(vexo::input::TouchEvent& event) override;
    void OnTouchEvent(vexo::input::TouchEvent& event);

    void Unlock() { m_locked = false; }
    // Places the scroll target at its start position raised by offset.
    void SetScrollOffset(float offset);
    // Follows the scroll target's moves: the largest offset seen so far
    // (capped at the screen height) shrinks the target from below.
    void OnScrollMoved();

    bool IsLocked() const { return m_locked; }
    float GetContentHeight() const { return m_contentHeight; }
    float GetLargestOffset() const { return m_largestOffset; }
    bool IsAutoScrolling() const;
    const std::shared_ptr<vexo::animation::AnimationToken>& GetAutoScrollToken() const { return m_autoScroll; }

private:
    // W x H of the Default root's local bounds.
    vexo::math::Vector2<float> ScreenSize();

    std::shared_ptr<game::controls::Scroll> m_scroll;
    std::shared_ptr<vexo::animation::AnimationToken> m_autoScroll;
    vexo::lib3d::node::Void* m_scrollTarget = nullptr;
    float m_contentHeight = 0.0f;
    float m_largestOffset = 0.0f;
    bool m_locked = true;
    vexo::math::Vector2<float> m_scrollStart{0.0f, 0.0f};
};
