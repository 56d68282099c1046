// Drag following and the decaying glide after release.
#include "game/src/controls/gestures/drag_inertia.h"

#include <cmath>

#include "game/src/controls/gestures/drag_recognizer.h"
#include "vexo/lib3d/node/node.h"

namespace game::controls::gestures {

using Vec2 = vexo::math::Vector2<float>;

namespace {

// Moves a target node along with a drag and then steps a fading velocity once per update.
// BeginDrag records the finger's anchor and the target's position, Drag places the target relative
// to both, and EndDrag either starts the glide or goes idle at once. The state decides which calls
// take effect, while SetActive switches the stepping on and off. An optional owner can bend the
// points, veto the glide and limit its steps.
float Length(Vec2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

DragInertia::DragInertia() : vexo::animate::Soul(false) {}

DragInertia::~DragInertia() = default;

void DragInertia::SetTarget(vexo::lib3d::node::Node* node)
{
    m_target = node;
    if (!node) {
        m_targetConnection.Disconnect();
        return;
    }
    m_home = node->Position.Get();
    m_targetConnection = node->destroyed.Connect([this] { OnTargetDestroyed(); });
}

void DragInertia::OnTargetDestroyed()
{
    m_targetConnection.Disconnect();
    m_target = nullptr;
    SetActive(false);
}

// A zero vector is kept as it is, which avoids a division by zero; (3, 4) becomes (0.6, 0.8).
void DragInertia::SetDirection(Vec2 direction)
{
    const float length = Length(direction);
    m_direction = length == 0.0f ? direction : Vec2(direction.x / length, direction.y / length);
}

void DragInertia::SetPosition(Vec2 position)
{
    if (auto* target = m_target.get(); target && !(target->Position.Get() == position))
        target->Position.Set(position);
}

// Scales the offset from the anchor separately on each axis. With anchor (10, 10), direction (0.6,
// 0.8) and point (20, 10) the result is (16, 10).
void DragInertia::Project(Vec2& point) const
{
    point.x = m_anchor.x + (point.x - m_anchor.x) * m_direction.x;
    point.y = m_anchor.y + (point.y - m_anchor.y) * m_direction.y;
}

void DragInertia::BeginDrag(const DragInfo& report)
{
    m_anchor = report.localPosition;
    if (auto* target = m_target.get())
        m_dragStart = target->Position.Get();
    m_state = DRAGGING;
}

void DragInertia::Drag(VelocityDragInfo& report)
{
    Project(report.localPosition);
    if (m_owner)
        m_owner->AdjustDragPoint(report.localPosition);
    // The position is computed from the drag's start each time, not added to the last one, so
    // rounding and owner adjustments do not pile up.
    if (m_state == DRAGGING)
        SetPosition(m_dragStart + (report.localPosition - m_anchor));
}

void DragInertia::EndDrag(VelocityDragInfo& report)
{
    Project(report.localPosition);
    if (std::fabs(m_mass) > 1e-4f) {
        m_state = GLIDING;
        m_velocity = report.velocity;
        StartInertia(report.localPosition);
        return;
    }
    // The owner still learns of the release, with zero displacement; its answer is not used
    // because there is no glide to allow.
    if (m_owner)
        m_owner->PrepareInertia(report.localPosition, Vec2(0.0f, 0.0f));
    m_state = IDLE;
    stoppedSignal.Emit();
}

void DragInertia::StartInertia(Vec2 point)
{
    m_initialVelocity = m_velocity;
    m_elapsed = 0.0f;
    m_deceleration = m_initialVelocity * (-1.0f / m_mass);
    // With a velocity of 100 and a mass of 2 the deceleration is -50, and the prediction is 200 -
    // 100 = 100.
    m_predicted = m_initialVelocity * m_mass + m_deceleration * (m_mass * m_mass * 0.5f);
    const bool run = m_owner ? m_owner->PrepareInertia(point, m_predicted) : true;
    SetActive(run && m_target.get() != nullptr);
}

void DragInertia::update(float dt)
{
    if (m_state != GLIDING || !m_target.get()) {
        SetActive(false);
        return;
    }
    m_elapsed += dt;
    auto* target = m_target.get();
    SetPosition(target->Position.Get() + m_velocity * dt);
    // Setting the position may run slots that destroy the target, so the weak pointer is tested
    // again.
    if (m_owner && m_target.get())
        m_owner->ApplyLimit(m_target->get_global_position());
    // Past this point the formula would turn the glide around: velocity 100 and mass 2 would give
    // -25 after 2.5 seconds.
    if (Length(m_deceleration * m_elapsed) >= Length(m_initialVelocity))
        m_velocity = Vec2(0.0f, 0.0f);
    else
        m_velocity = m_initialVelocity + m_deceleration * m_elapsed;
    if (std::fabs(m_velocity.x) < 5.0f && std::fabs(m_velocity.y) < 5.0f) {
        m_state = IDLE;
        SetActive(false);
        stoppedSignal.Emit();
    }
    // On the last step this comes after stoppedSignal, so listeners get one more move once the
    // state is already IDLE.
    movedSignal.Emit();
}

void DragInertia::CancelDrag()
{
    if (m_state != DRAGGING)
        return;
    SetPosition(m_dragStart);
    m_state = IDLE;
}

void DragInertia::StopInertia()
{
    SetActive(false);
}

} // namespace game::controls::gestures
