#pragma once
// One hint of a tutorial: its scene (a Void node under the tutorial's hint
// parent, invisible until shown), its bubble, its show and hide actions,
// its timing, and where it stands in its life (HintState). The tutorial
// moves a hint from state to state (Tutorial.h says when and what each
// state means to the player); the hint keeps the state and its times.
//
// Destroying the hint destroys its scene (when the scene's tree has not
// already done so) and its actions.
//
// Main thread only.
#include <memory>

#include "vexo/math/rect.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

struct TutorialReport;
class TutorialAction;
class TutorialNode;
namespace vexo::lib3d::node {
class Node;
}

// A hint's life, in order; it only moves forward, and a hint is never shown
// a second time.
enum class HintState {
    // Current or still to come; its show action has not been met: nothing
    // of it shows.
    Waiting,
    // Shown by the tutorial, not yet in front of the player: its scene fades
    // in, or waits while the hint before it fades out, or its bubble waits
    // for what it points at (found, settled, the level's title gone).
    Coming,
    // Its bubble is in front of the player, springing open and then up for
    // its reading time.
    BeingRead,
    // Read; it stays until something closes it.
    Read,
    // Closed, or passed over before it came; off the screen for good.
    Gone,
};

// The name of the state ("Waiting", "Coming", "BeingRead", "Read", "Gone").
const char* HintStateName(HintState state);

class TutorialHint {
public:
    using SceneNode = vexo::lib3d::node::Node;

    // Takes the scene over (it stays in its parent's tree); sets it invisible.
    // Its bubble is the TutorialNode named "Frame" in it, if any.
    explicit TutorialHint(SceneNode* scene);
    virtual ~TutorialHint();
    TutorialHint(const TutorialHint&) = delete;
    TutorialHint& operator=(const TutorialHint&) = delete;

    // The scene, or null once its tree destroyed it.
    SceneNode* GetScene() const { return m_scene.get(); }
    // The bubble, or null (none, or destroyed with the scene).
    TutorialNode* GetFrame() const { return m_frame.get(); }

    void SetShowAction(std::unique_ptr<TutorialAction> action);
    void SetHideAction(std::unique_ptr<TutorialAction> action);
    TutorialAction* GetShowAction() const { return m_show.get(); }
    TutorialAction* GetHideAction() const { return m_hide.get(); }
    // The node named by "TouchBoundsNode"; it must be part of the scene.
    void SetTouchBounds(SceneNode* node);
    SceneNode* GetTouchBounds() const { return m_touchBounds.get(); }

    // The show action evaluated on the report; false without one.
    bool ShowMatches(const TutorialReport& report);
    // The hide action evaluated on the report; false without one.
    bool HideMatches(const TutorialReport& report);
    // Seen at least minimumTime ago (by the clock), and the hide action
    // matches the report (evaluated only once the time has passed).
    bool HideConditionHolds(const TutorialReport& report, float clock);
    // It is closed by what a tap does on the field (its hide action is a
    // field action): it teaches that act and asks for a tap.
    bool WaitsForTap() const;

    HintState GetState() const { return m_state; }
    // The tutorial's transitions set it (Tutorial.h); forward only.
    void SetState(HintState state);
    // Never shown yet (Waiting).
    bool IsPending() const { return m_state == HintState::Waiting; }
    // It has been in front of the player.
    bool WasSeen() const { return m_seenAt >= 0.0f; }

    // The tutorial clock when its bubble came in front of the player (-1
    // before), and until when it is read.
    float GetSeenAt() const { return m_seenAt; }
    float GetReadUntil() const { return m_readUntil; }
    void SetSeen(float clock, float readUntil);
    // When it comes on the screen (after the hint before it has faded out)
    // and when its fade-in is over (its bubble sprung open).
    float GetComesAt() const { return m_comesAt; }
    float GetOpenAt() const { return m_openAt; }
    void SetComing(float comesAt, float openAt);
    // How long its coming bubble has had no object after it had one.
    float GetLostFor() const { return m_lostFor; }
    void SetLostFor(float seconds) { m_lostFor = seconds; }
    // Coming, what it points at was there at the last look before the
    // player's act (the last frame, or the tap that made the act): it was
    // about to come.
    bool IsAboutToCome() const { return m_aboutToCome; }
    void SetAboutToCome(bool about) { m_aboutToCome = about; }

    // lifeLeft -= dt when the hint has a life time.
    void CountDownLife(float dt);
    // The whole life time again (from the moment it is seen).
    void RestartLife() { m_lifeLeft = m_lifeTime; }
    bool IsLifeOver() const { return m_hasLifeTime && m_lifeLeft <= 0.0f; }

    bool IsFast() const { return m_fast; }
    void SetFast(bool fast) { m_fast = fast; }
    float GetMinimumTime() const { return m_minimumTime; }
    void SetMinimumTime(float seconds) { m_minimumTime = seconds; }
    bool HasLifeTime() const { return m_hasLifeTime; }
    float GetLifeLeft() const { return m_lifeLeft; }
    // The life time it was given (0 without one).
    float GetLifeTime() const { return m_lifeTime; }
    void SetLifeTime(float seconds);
    // "DisableGameActions": a lesson read, not acted on: the tap that ends
    // it once it has been read is spent ending it.
    bool DisablesGameActions() const { return m_disableGameActions; }
    void SetDisableGameActions(bool disable) { m_disableGameActions = disable; }

private:
    vexo::WowPtr<SceneNode> m_scene;
    vexo::WowPtr<TutorialNode> m_frame;
    std::unique_ptr<TutorialAction> m_show;
    std::unique_ptr<TutorialAction> m_hide;
    vexo::WowPtr<SceneNode> m_touchBounds;
    HintState m_state = HintState::Waiting;
    float m_seenAt = -1.0f;
    float m_readUntil = 0.0f;
    float m_comesAt = 0.0f;
    float m_openAt = 0.0f;
    float m_lostFor = 0.0f;
    bool m_aboutToCome = false;
    bool m_fast = false;
    float m_minimumTime = 0.0f;
    float m_lifeLeft = -1.0f;
    float m_lifeTime = 0.0f;
    bool m_hasLifeTime = false;
    bool m_disableGameActions = false;
};

// Strictly inside the rectangle: a point on its border is outside.
bool StrictlyInside(const vexo::math::Rect<float>& rect, const vexo::math::Vector2<float>& point);
