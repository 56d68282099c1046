// The horizontal slider.
#include "game/src/controls/slider.h"

#include "vexo/lib3d/node/node.h"

namespace game::controls {

bool ChildrenOnlyLoader::OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&)
{
    return false;
}

bool ChildrenOnlyLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    return m_control->ControlBase::GetLoader(m_roots)->OnNode(provider, name);
}

Slider::Slider(const vexo::Atom& name, vexo::lib3d::node::Node* node) : Control(name, node), m_loader(*this)
{
    // The pressed state hangs on the signals and not on the touch handlers, so anyone who emits
    // pressSignal or releaseSignal also changes it.
    pressSignal.Connect([this] { SetPressed(true); });
    pressSignal.Connect([this] { m_events.Raise("Down"); });
    releaseSignal.Connect([this] { SetPressed(false); });
    releaseSignal.Connect([this] { m_events.Raise("Up"); });
    AddEvent("Down");
    AddEvent("Up");
}

Slider::~Slider() = default;

vexo::xml::ObjectANSI* Slider::GetLoader(SceneRoots roots)
{
    // One loader is reused for every call, so a later call replaces the roots of an earlier one.
    m_loader.SetRoots(std::move(roots));
    return &m_loader;
}

void Slider::Accept(ControlVisitor& visitor)
{
    visitor.Visit(static_cast<Control&>(*this));
}

void Slider::UpdateOffset(const vexo::math::Vector2<float>& position)
{
    vexo::lib3d::node::Node* node = GetNode();
    if (!node || !IsEnabled())
        return;
    const vexo::math::Vector2<float> g = node->get_global_position();
    const vexo::math::Rect<float> bounds = node->get_global_bounds();
    const float width = bounds.width;
    // With the node at x 100 and 200 wide, a touch at 150 gives offset 50. Both comparisons are
    // strict, so a touch exactly on an edge is handled as an end below.
    if (position.x > g.x && position.x < g.x + width) {
        m_offset = {position.x - g.x, position.y};
        return;
    }
    // Past an end along the track: that end, however far the pointer went
    // between two events. Above or below it the last value stays.
    const float reach = bounds.height * kEndReach;
    if (position.y < bounds.y - reach || position.y > bounds.y + bounds.height + reach)
        return;
    // Uses the local width, the same one GetValue divides by, so the far end gives exactly 1.
    m_offset = {position.x <= g.x ? 0.0f : node->GetBounds().width, position.y};
}

float Slider::GetValue()
{
    vexo::lib3d::node::Node* node = GetNode();
    const float width = node ? node->GetBounds().width : 0.0f;
    // A node without width has no range: 0 rather than 0 / 0.
    return width == 0.0f ? 0.0f : m_offset.x / width;
}

// The inverse of GetValue: 0.25 on a width of 200 stores 50. No signal is emitted, so an owner can
// call it from a value handler without starting a loop.
void Slider::ShowValue(float value)
{
    vexo::lib3d::node::Node* node = GetNode();
    const float width = node ? node->GetBounds().width : 0.0f;
    m_offset.x = value * width;
}

void Slider::EmitValue()
{
    valueSignal.Emit(this, GetValue());
    changeSignal.Emit(this);
}

void Slider::TouchBegin(input::TouchEvent& event)
{
    if (!m_pressed && HitTest(event.position))
        pressSignal.Emit(this);
    // The offset is brought up to date before the value is emitted, so listeners get this touch's
    // value. A touch that misses the node emits none.
    UpdateOffset(event.position);
    if (HitTest(event.position))
        EmitValue();
}

void Slider::TouchMove(input::TouchEvent& event)
{
    UpdateOffset(event.position);
    EmitValue();
}

void Slider::TouchEnd(input::TouchEvent& event)
{
    if (m_pressed)
        releaseSignal.Emit(this);
    // The last position is stored but not emitted as a value; an endSignal handler can read it
    // with GetValue.
    UpdateOffset(event.position);
    endSignal.Emit(this);
}

} // namespace game::controls
