#pragma once
// Drag-to-scroll controls.
//
// Scroll moves a target node (the content; by default the control's node)
// with one finger once the touch travels beyond the threshold, along the
// direction (default (1, 0)), and after release lets it glide for Mass
// seconds (0: no glide). With "LimitPan" the content must keep covering the
// limit rectangle (the control node's global bounds; taken at the first
// movement after the node got a size when it had none): a drag or glide
// past it stops hard at the edge; content smaller than the rectangle is
// aligned with its far edge. With "NodeCrop" the content's nodes outside the
// rectangle are culled after every movement. A cancelled touch puts the
// content back where the drag began.
//
// PageScroll treats the content as a row of pages of PageSize (or, when
// negative, the control node's local width divided by direction.x). A
// release snaps at most one page from the nearest page toward where the
// glide would have ended, animating for Mass seconds (eased 1 - (1 - x)^4),
// unless the content rests on a page boundary, when it glides freely.
// pageChangedSignal reports page changes; SetPage always reports. A page
// size that is not a positive finite number means a single page: page 0,
// no snapping.
//
// Elements: <Target Value="node"/>, <LimitPan/>, <Threshold Value="5"/>,
// <Mass Value="0.4"/>, <NodeCrop/>, <AbortOnThreshold Value="..."/>, the
// common children; a page scroll also <PageSize Value="300"/>. The common
// attributes.
#include <memory>

#include "game/src/controls/control.h"
#include "game/src/controls/control_loader.h"
#include "game/src/controls/gestures/drag_inertia.h"
#include "game/src/controls/gestures/drag_recognizer.h"
#include "vexo/lib3d/node/node_crop.h"
#include "vexo/math/rect.h"

namespace vexo::animation {
template <class T>
class LerpValue;
}

namespace game::controls {

class Scroll;
class PageScroll;

using ScrollLoader = ControlLoader<Scroll>;
template <>
bool ControlLoader<Scroll>::OnAttribute(vexo::xml::Provider& provider, const std::string& name,
                                      const std::string& value);
template <>
bool ControlLoader<Scroll>::OnNode(vexo::xml::Provider& provider, const std::string& name);

class Scroll : public Control, public gestures::DragInertiaOwner {
public:
    using Vec2 = vexo::math::Vector2<float>;

    Scroll(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~Scroll() override;

    // The content; null sets the control's node.
    void SetTarget(vexo::lib3d::node::Node* node);
    vexo::lib3d::node::Node* GetTarget() const { return m_target.get(); }
    void UpdateLimits();
    void MoveBy(float dx, float dy);
    void MoveBy(Vec2 delta) { MoveBy(delta.x, delta.y); }
    void SetDirection(Vec2 direction) { m_inertia->SetDirection(direction); }
    Vec2 GetDirection() const { return m_inertia->GetDirection(); }
    void SetMass(float mass) { m_inertia->SetMass(mass); }
    float GetMass() const { return m_inertia->GetMass(); }
    Vec2 GetHomePosition() const { return m_inertia->GetHome(); }
    void SetThreshold(float threshold) { m_recognizer.SetThreshold(threshold); }
    void SetCrop(bool crop) { m_crop = crop; }
    void SetAbortOnThreshold(input::AbortMode mode) { m_abortOnThreshold = mode; }
    const vexo::math::Rect<float>& GetLimitRect() const { return m_limit; }
    bool IsLimitPending() const { return m_limitPending; }
    gestures::DragInertia& GetInertia() { return *m_inertia; }
    gestures::VelocityDragRecognizer& GetRecognizer() { return m_recognizer; }

    // The correction that brings the content back over the limits.
    Vec2 ComputeLimitCorrection();

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;
    void TouchCancel(int touchId) override;

    void AdjustDragPoint(Vec2& point) override;
    bool PrepareInertia(Vec2 point, Vec2 displacement) override;
    void ApplyLimit(Vec2 globalPosition) override;

protected:
    virtual void OnDragStarted(gestures::VelocityDragInfo& report);
    // The content's extent for the limits: its global bounds by default.
    virtual vexo::math::Rect<float> GetContentBounds(vexo::math::Rect<float> bounds);
    void UpdateCrop();
    bool IsCropping() const { return m_crop; }

private:
    // The touch's local point in the space the drag is followed in.
    void ToDragSpace(input::TouchEvent& event);
    void OnStarted(gestures::VelocityDragInfo& report);
    void OnMoved(gestures::VelocityDragInfo& report);
    void OnEnded(gestures::VelocityDragInfo& report);

    std::unique_ptr<gestures::DragInertia> m_inertia;
    gestures::VelocityDragRecognizer m_recognizer;
    std::unique_ptr<ScrollLoader> m_loader;
    vexo::WowPtr<vexo::lib3d::node::Node> m_target;
    vexo::math::Rect<float> m_limit;
    bool m_limitPending = false;
    vexo::WowPtr<vexo::lib3d::node::Node> m_limitNode;
    bool m_crop = false;
    input::AbortMode m_abortOnThreshold = input::DONT_ABORT;
    vexo::lib3d::node::NodeCrop m_culler;
};

class PageScrollLoader : public vexo::xml::ObjectANSI {
public:
    explicit PageScrollLoader(PageScroll& scroll) : m_scroll(&scroll) {}
    void SetRoots(SceneRoots roots) { m_roots = std::move(roots); }

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    PageScroll* m_scroll;
    SceneRoots m_roots;
};

class PageScroll : public Scroll {
public:
    PageScroll(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~PageScroll() override;

    int GetCurrentPage();
    int GetPageCount();
    yacsi::Signal<int>& GetPageChangedSignal() { return m_pageChangedSignal; }
    void SetExclusiveWhileMoving(int exclusive) { m_exclusiveWhileMoving = exclusive != 0; }
    void SetPage(int page, bool animated);
    void SetPageSize(float size) { m_pageSize = size; }
    float GetPageSize() const { return m_pageSize; }
    // The effective page size.
    float GetEffectivePageSize();
    // How far the content has been scrolled along the direction.
    float GetOffset();
    bool IsAnimating() const { return m_animation != nullptr; }

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    void TouchBegin(input::TouchEvent& event) override;
    void AdjustDragPoint(Vec2& point) override;
    bool PrepareInertia(Vec2 point, Vec2 displacement) override;

protected:
    void OnDragStarted(gestures::VelocityDragInfo& report) override;
    vexo::math::Rect<float> GetContentBounds(vexo::math::Rect<float> bounds) override;

private:
    class Animator;
    friend class Animator;

    float OffsetOf(Vec2 position);
    bool HasPages();
    Vec2 PagePosition(int page);
    void AnimateTo(int page);
    void Step(float dt);
    void Report(int page);

    std::unique_ptr<PageScrollLoader> m_loader;
    std::unique_ptr<Animator> m_animator;
    std::unique_ptr<vexo::animation::LerpValue<Vec2>> m_animation;
    Vec2 m_dragStart;
    float m_pageSize = -1.0f;
    int m_currentPage = 0;
    yacsi::Signal<int> m_pageChangedSignal;
    bool m_exclusiveWhileMoving = false;
};

} // namespace game::controls
