#pragma once
// Moves a target node with a dragging finger and, after release, lets it
// glide with a velocity that decays linearly to zero in Mass seconds.
//
// The finger's movement is multiplied per axis by the direction (normalised
// by SetDirection; (0, 0) is kept). At release with Mass above 1e-4 the glide
// starts with the release velocity v and deceleration -v / Mass; its
// predicted displacement is v * Mass / 2. Each glide step moves the target by
// the velocity of the previous step; the glide stops once both velocity
// components are below 5 (strictly) or after Mass seconds. Without Mass the
// target stays where the finger left it and stoppedSignal fires at release.
//
// An optional owner (a scroll) adjusts drag points, decides at release
// whether to glide, and applies its limits after every glide step.
// The target is followed weakly: once destroyed it is never touched again
// and the glide stops.
#include "vexo/animate/soul.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"
#include "vexo/yacsi/signal.h"

namespace vexo::lib3d::node {
class Node;
}

namespace game::controls::gestures {

struct DragInfo;
struct VelocityDragInfo;

class DragInertiaOwner {
public:
    virtual ~DragInertiaOwner() = default;
    // May rewrite the finger point of a drag move.
    virtual void AdjustDragPoint(vexo::math::Vector2<float>& point) = 0;
    // At release: whether to glide, given the release point and the glide's
    // predicted displacement.
    virtual bool PrepareInertia(vexo::math::Vector2<float> point, vexo::math::Vector2<float> displacement) = 0;
    // After every glide step, with the target's global position.
    virtual void ApplyLimit(vexo::math::Vector2<float> globalPosition) = 0;
};

class DragInertia : public vexo::animate::Soul {
public:
    enum State { IDLE = 0, DRAGGING = 1, GLIDING = 2 };

    DragInertia();
    ~DragInertia() override;

    yacsi::Signal<> stoppedSignal;
    yacsi::Signal<> movedSignal;

    void SetTarget(vexo::lib3d::node::Node* node);
    vexo::lib3d::node::Node* GetTarget() const { return m_target.get(); }
    void SetDirection(vexo::math::Vector2<float> direction);
    const vexo::math::Vector2<float>& GetDirection() const { return m_direction; }
    void SetMass(float mass) { m_mass = mass; }
    float GetMass() const { return m_mass; }
    const vexo::math::Vector2<float>& GetHome() const { return m_home; }
    void SetOwner(DragInertiaOwner* owner) { m_owner = owner; }
    State GetState() const { return m_state; }
    const vexo::math::Vector2<float>& GetVelocity() const { return m_velocity; }
    // The displacement the last glide was predicted to cover.
    const vexo::math::Vector2<float>& GetPredictedDisplacement() const { return m_predicted; }

    void BeginDrag(const DragInfo& report);
    // Rewrites the report's local position by the direction (and the owner).
    void Drag(VelocityDragInfo& report);
    void EndDrag(VelocityDragInfo& report);
    void CancelDrag();
    void StopInertia();
    void update(float dt) override;

private:
    void StartInertia(vexo::math::Vector2<float> point);
    void Project(vexo::math::Vector2<float>& point) const;
    void SetPosition(vexo::math::Vector2<float> position);
    void OnTargetDestroyed();

    State m_state = IDLE;
    vexo::WowPtr<vexo::lib3d::node::Node> m_target;
    yacsi::ScopedConnection m_targetConnection;
    vexo::math::Vector2<float> m_anchor;
    vexo::math::Vector2<float> m_dragStart;
    vexo::math::Vector2<float> m_home;
    vexo::math::Vector2<float> m_velocity;
    vexo::math::Vector2<float> m_initialVelocity;
    vexo::math::Vector2<float> m_deceleration;
    vexo::math::Vector2<float> m_predicted;
    vexo::math::Vector2<float> m_direction{1.0f, 1.0f};
    float m_mass = 0.0f;
    float m_elapsed = 0.0f;
    DragInertiaOwner* m_owner = nullptr;
};

} // namespace game::controls::gestures
