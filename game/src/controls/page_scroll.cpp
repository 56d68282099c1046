// Page scrolls: page arithmetic, snapping at release and the page animation.
#include <cmath>
#include <limits>

#include "game/src/controls/scroll.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/xml/value_parser.h"

namespace game::controls {

using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;

// Runs the page animation once a frame while there is one.
class PageScroll::Animator : public vexo::animate::Soul {
public:
    // The constructor only stores the pointer. AnimateTo switches the animator on, and Step
    // switches it off once no animation is left.
    explicit Animator(PageScroll& scroll) : Soul(false), m_scroll(&scroll) {}
    void update(float dt) override { m_scroll->Step(dt); }

private:
    // Not owned: the scroll owns the animator, so the scroll outlives this pointer.
    PageScroll* m_scroll;
};

bool PageScrollLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    // The qualified call matters: a plain GetLoader is virtual and would hand back this same
    // loader, which would then call itself without end.
    return m_scroll->Scroll::GetLoader(m_roots)->OnAttribute(provider, name, value);
}

bool PageScrollLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "PageSize")
        return m_scroll->Scroll::GetLoader(m_roots)->OnNode(provider, name);
    vexo::xml::ValueParser<float> loader(m_scroll->GetPageSize());
    if (!provider.ParseObject(loader))
        return false;
    m_scroll->SetPageSize(loader.GetValue());
    return true;
}

PageScroll::PageScroll(const vexo::Atom& name, Node* node)
    : Scroll(name, node), m_animator(std::make_unique<Animator>(*this))
{}

// Defaulted here and not in the header, because the unique_ptr members need the complete Animator
// and LerpValue types to delete them.
PageScroll::~PageScroll() = default;

vexo::xml::ObjectANSI* PageScroll::GetLoader(SceneRoots roots)
{
    return PrepareLoader(m_loader, *this, std::move(roots));
}

void PageScroll::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

// Returns a size set to zero or more as it stands. A negative one is replaced by the node's width
// over direction.x: 300 / 1 gives 300, while a vertical direction divides by zero and gives a
// non-finite size that HasPages turns down.
float PageScroll::GetEffectivePageSize()
{
    if (m_pageSize >= 0.0f)
        return m_pageSize;
    Node* node = GetNode();
    const float width = node ? node->GetBounds().width : 0.0f;
    return width / GetDirection().x;
}

bool PageScroll::HasPages()
{
    const float p = GetEffectivePageSize();
    return std::isfinite(p) && p > 0.0f;
}

// Signed distance scrolled from home, positive when the content has moved against the direction.
// With home x 0 and direction (1, 0), content at x -450 gives 450 and content at x 20 gives -20.
// One negative component makes the whole offset negative.
float PageScroll::OffsetOf(Vec2 position)
{
    const Vec2 d = GetHomePosition() - position;
    const Vec2 direction = GetDirection();
    const float a = d.x * direction.x;
    const float b = d.y * direction.y;
    const float offset = std::sqrt(a * a + b * b);
    return a < 0.0f || b < 0.0f ? -offset : offset;
}

float PageScroll::GetOffset()
{
    Node* target = GetTarget();
    return target ? OffsetOf(target->Position.Get()) : 0.0f;
}

int PageScroll::GetCurrentPage()
{
    // Without a usable page size everything is one page.
    if (!HasPages())
        return 0;
    // Rounds to the nearest page from the live position, so the result can differ from
    // m_currentPage, the page last reported. With pages of 300, offset 449 gives 1 and offset 450
    // gives 2.
    return static_cast<int>(std::floor(GetOffset() / GetEffectivePageSize() + 0.5f));
}

int PageScroll::GetPageCount()
{
    const float p = GetEffectivePageSize();
    // Written as a negation so that NaN, which fails every comparison, also ends here.
    if (!(p > 0.0f))
        return 0;
    if (!std::isfinite(p))
        return 1;
    Node* target = GetTarget();
    if (!target)
        return 0;
    const vexo::math::Rect<float> b = target->get_global_bounds();
    const Vec2 direction = GetDirection();
    // A partly filled last page counts as a page: a width of 750 in pages of 300 gives ceil(2.5) =
    // 3. An axis the direction doesn't use counts 0, and the larger axis wins.
    const int nx = direction.x > 0.0f ? static_cast<int>(std::ceil(b.width / (direction.x * p))) : 0;
    const int ny = direction.y > 0.0f ? static_cast<int>(std::ceil(b.height / (direction.y * p))) : 0;
    return ny > nx ? ny : nx;
}

// Turns a page into a target position, moving against the direction: page 2 of size 300 with home
// (0, 0) and direction (1, 0) lies at (-600, 0).
Vec2 PageScroll::PagePosition(int page)
{
    if (!HasPages())
        return GetHomePosition();
    const float distance = static_cast<float>(page) * GetEffectivePageSize();
    const Vec2 direction = GetDirection();
    return GetHomePosition() - Vec2(distance * direction.x, distance * direction.y);
}

vexo::math::Rect<float> PageScroll::GetContentBounds(vexo::math::Rect<float> bounds)
{
    if (!HasPages())
        return bounds;
    const float p = GetEffectivePageSize();
    const int n = GetPageCount();
    const Vec2 direction = GetDirection();
    // Rounds the content up to whole pages so that the limits let a short last page scroll fully
    // into place. Content of 750 counts as 900: in a limit 300 wide it may then scroll to 600,
    // where its real width would stop it at 450.
    if (direction.x > 0.0f)
        bounds.width = direction.x * p * static_cast<float>(n);
    if (direction.y > 0.0f)
        bounds.height = direction.y * p * static_cast<float>(n);
    return bounds;
}

void PageScroll::TouchBegin(input::TouchEvent& event)
{
    if (m_exclusiveWhileMoving && m_animation)
        event.abort = input::ABORT_EXCLUSIVE;
    Scroll::TouchBegin(event);
}

void PageScroll::OnDragStarted(gestures::VelocityDragInfo& report)
{
    m_dragStart = report.localPosition;
    // The finger takes over from a running page animation, which would otherwise keep writing the
    // position during the drag. The animator is still active and turns itself off at its next
    // Step.
    m_animation.reset();
}

// Scales the finger's travel since the drag began by the direction. With (1, 0), a drag from (100,
// 50) to (160, 80) becomes (160, 50), so sideways drift has no effect.
void PageScroll::AdjustDragPoint(Vec2& point)
{
    const Vec2 direction = GetDirection();
    point.x = m_dragStart.x + (point.x - m_dragStart.x) * direction.x;
    point.y = m_dragStart.y + (point.y - m_dragStart.y) * direction.y;
}

bool PageScroll::PrepareInertia(Vec2 point, Vec2 displacement)
{
    AdjustDragPoint(point);
    Node* target = GetTarget();
    if (!HasPages() || !target)
        return true;
    const float p = GetEffectivePageSize();
    const float offset = GetOffset();
    const int t = static_cast<int>(std::floor(offset / p + 0.5f));
    // Already on a page boundary, so there is nothing to snap. The page is still reported if it
    // differs from the last one, and the free glide is left to run.
    if (std::fabs(std::fmod(offset, p)) <= 0.001f) {
        if (t != m_currentPage)
            Report(t);
        return true;
    }
    const float predicted = OffsetOf(target->Position.Get() + displacement);
    int k = static_cast<int>(std::floor(predicted / p + 0.5f));
    if (k < 0)
        k = 0;
    const int count = GetPageCount();
    if (k >= count)
        k = count - 1;
    // Limits the snap to one page from the nearest one, after the clamp to existing pages. With
    // pages of 300, offset 400 and a predicted 1000, t is 1 and k is 3, so the scroll goes to page
    // 2.
    if (t < k)
        k = t + 1;
    if (k < t)
        k = t - 1;
    AnimateTo(k);
    if (k != m_currentPage)
        Report(k);
    // False because the page animation now moves the content in place of the glide.
    return false;
}

void PageScroll::AnimateTo(int page)
{
    Node* target = GetTarget();
    if (!target)
        return;
    // The animation can outlast the node, so the callback holds a weak pointer and writes nothing
    // once the node is gone.
    vexo::WowPtr<Node> weak(target);
    auto animation = std::make_unique<vexo::animation::LerpValue<Vec2>>([weak](const Vec2& position) {
        if (Node* node = weak.get(); node && !(node->Position.Get() == position))
            node->Position.Set(position);
    });
    // Starts from where the content is now, so a snap after a drag doesn't jump.
    animation->from = target->Position.Get();
    animation->to = PagePosition(page);
    animation->duration = GetMass();
    animation->curve = vexo::animation::EaseOutQuart;
    m_animation = std::move(animation);
    m_animator->SetActive(true);
}

void PageScroll::Step(float dt)
{
    if (m_animation && m_animation->Update(dt) > 0.0f)
        m_animation.reset();
    // Culling runs after the animation has moved the content, so it works on this frame's
    // position.
    UpdateCrop();
    if (!m_animation)
        m_animator->SetActive(false);
}

// The page is taken as given, without a clamp to the page count. It is reported at once, before an
// animation has arrived, and also when there is no target.
void PageScroll::SetPage(int page, bool animated)
{
    if (animated) {
        AnimateTo(page);
    } else if (Node* target = GetTarget()) {
        const Vec2 position = PagePosition(page);
        if (!(target->Position.Get() == position))
            target->Position.Set(position);
    }
    Report(page);
}

void PageScroll::Report(int page)
{
    // Stored before the signal: a handler that calls SetPage stores its own page, which must not
    // be overwritten when the outer call returns.
    m_currentPage = page;
    m_pageChangedSignal.Emit(page);
}

} // namespace game::controls
