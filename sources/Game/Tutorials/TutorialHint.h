#pragma once
// One hint of a tutorial: its scene (a Void node under the tutorial's hint
// parent, invisible until shown), its show and hide actions and its timing.
//
// A hint is pending (never shown yet), then shown, then hidden; it is never
// shown a second time. Destroying the hint destroys its scene (when the
// scene's tree has not already done so) and its actions.
//
// Main thread only.
#include <memory>

#include "vexo/math/rect.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

struct TutorialReport;
class TutorialAction;
namespace vexo::lib3d::node {
class Node;
}

class TutorialHint {
public:
    using SceneNode = vexo::lib3d::node::Node;

    // Takes the scene over (it stays in its parent's tree); sets it invisible.
    explicit TutorialHint(SceneNode* scene);
    virtual ~TutorialHint();
    TutorialHint(const TutorialHint&) = delete;
    TutorialHint& operator=(const TutorialHint&) = delete;

    // The scene, or null once its tree destroyed it.
    SceneNode* GetScene() const { return m_scene.get(); }

    void SetShowAction(std::unique_ptr<TutorialAction> action);
    void SetHideAction(std::unique_ptr<TutorialAction> action);
    TutorialAction* GetShowAction() const { return m_show.get(); }
    TutorialAction* GetHideAction() const { return m_hide.get(); }
    // The node named by "TouchBoundsNode"; it must be part of the scene.
    void SetTouchBounds(SceneNode* node);
    SceneNode* GetTouchBounds() const { return m_touchBounds.get(); }

    // The show action evaluated on the report; false without one.
    bool ShowMatches(const TutorialReport& report);
    // clock - shownAt >= minimumTime, and a hide action matches the report
    // (evaluated only once the time has passed).
    bool HideConditionHolds(const TutorialReport& report, float clock);
    // Marks the hint shown at the clock: no longer pending.
    void SetShown(float clock);
    // lifeLeft -= dt when the hint has a life time.
    void CountDownLife(float dt);
    bool IsLifeOver() const { return m_hasLifeTime && m_lifeLeft <= 0.0f; }

    bool IsPending() const { return m_pending; }
    float GetShownAt() const { return m_shownAt; }
    bool IsFast() const { return m_fast; }
    void SetFast(bool fast) { m_fast = fast; }
    float GetMinimumTime() const { return m_minimumTime; }
    void SetMinimumTime(float seconds) { m_minimumTime = seconds; }
    bool HasLifeTime() const { return m_hasLifeTime; }
    float GetLifeLeft() const { return m_lifeLeft; }
    // The life time it was given (0 without one).
    float GetLifeTime() const { return m_lifeTime; }
    void SetLifeTime(float seconds);
    bool DisablesGameActions() const { return m_disableGameActions; }
    void SetDisableGameActions(bool disable) { m_disableGameActions = disable; }

private:
    vexo::WowPtr<SceneNode> m_scene;
    std::unique_ptr<TutorialAction> m_show;
    std::unique_ptr<TutorialAction> m_hide;
    vexo::WowPtr<SceneNode> m_touchBounds;
    bool m_pending = true;
    float m_shownAt = 0.0f;
    bool m_fast = false;
    float m_minimumTime = 0.0f;
    float m_lifeLeft = -1.0f;
    float m_lifeTime = 0.0f;
    bool m_hasLifeTime = false;
    bool m_disableGameActions = false;
};

// Strictly inside the rectangle: a point on its border is outside.
bool StrictlyInside(const vexo::math::Rect<float>& rect, const vexo::math::Vector2<float>& point);
