#pragma once
// A control bound to a scene node: the base of every control but the groups.
//
// The control follows its node without owning it. When the node is
// destroyed the control learns it at once (IsNodeDestroyed turns true and
// the node-destroyed signal fires, once) and never touches the node again:
// it is no longer visible or hit, raises no events and GetNode answers null.
// A control made without a node starts in that state.
//
// Hit test, in the world space of the control's layer: the node must be
// effectively visible; its global bounds, grown about their centre to at
// least MinSize (in world units, whatever the node's scale), are clipped by
// every ancestor with ClipChildren; the point must lie strictly inside (an
// edge is outside, an empty rectangle is never hit).
#include <string>

#include "game/src/controls/control_base.h"
#include "game/src/controls/control_events.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"
#include "vexo/yacsi/signal.h"

namespace game::controls {

class Control : public ControlBase {
public:
    Control(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~Control() override;

    // The node, or null once it is destroyed (or when there was none).
    vexo::lib3d::node::Node* GetNode() const;
    bool IsNodeDestroyed() const { return m_nodeDestroyed; }
    yacsi::Signal<>& GetNodeDestroyedSignal() { return m_nodeDestroyedSignal; }
    // The node's effective visibility; false without a live node.
    bool IsVisible() const;
    void SetMinSize(const vexo::math::Vector2<float>& size) { m_minSize = size; }
    const vexo::math::Vector2<float>& GetMinSize() const { return m_minSize; }
    // An event entry that broadcasts the name itself on the node alone.
    void AddEvent(const std::string& name);
    ControlEvents& GetEvents() { return m_events; }

    virtual bool HitTest(const vexo::math::Vector2<float>& point);
    // A touch that begins on the control.
    virtual void TouchBegin(input::TouchEvent& event) = 0;
    // A held touch whose local position changed.
    virtual void TouchMove(input::TouchEvent& event) = 0;
    // A held touch ends (not called once the node is destroyed).
    virtual void TouchEnd(input::TouchEvent& event) = 0;
    // Another control's answer took the touch away; nothing here.
    virtual void TouchCancel(int touchId);

protected:
    ControlEvents m_events;

private:
    void OnNodeDestroyed();

    vexo::WowPtr<vexo::lib3d::node::Node> m_node;
    bool m_nodeDestroyed;
    yacsi::ScopedConnection m_nodeConnection;
    yacsi::Signal<> m_nodeDestroyedSignal;
    vexo::math::Vector2<float> m_minSize{60.0f, 60.0f};
};

} // namespace game::controls
