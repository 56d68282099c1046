// Push buttons: state nodes, signals, events and touches.
#include "game/src/controls/button.h"

#include "vexo/lib3d/node/node.h"
#include "vexo/xml/stream.h"

namespace game::controls {

using vexo::lib3d::node::Node;

// Null roots are skipped, and an earlier root wins when several hold the name.
Node* FindInRoots(const SceneRoots& roots, const std::string& name)
{
    if (name.empty())
        return nullptr;
    const vexo::Atom atom(name);
    for (Node* root : roots)
        if (root)
            if (Node* found = root->find_child(atom, true))
                return found;
    return nullptr;
}

// The empty name is answered before the search, so Refuse is reached only for a real name that no
// root has. Both cases return null, so a caller that must tell them apart has to look at the name.
Node* FindNamedNode(vexo::xml::Provider& provider, const SceneRoots& roots, const std::string& name,
                    const std::string& element, const ControlBase& control)
{
    if (name.empty())
        return nullptr;
    if (Node* found = FindInRoots(roots, name))
        return found;
    vexo::xml::Refuse(provider, "<" + element + "> of the control \"" + control.GetName().GetName() + "\": \"" + name +
                                    "\" is no node of the scenes the controls are over");
    return nullptr;
}

bool NodeLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name != "Node")
        return false;
    node = value;
    return true;
}

// A button has no attributes of its own; they go to the common loader, which first receives this
// loader's roots.
bool ButtonLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    return m_button->GetBaseLoader(m_roots)->OnAttribute(provider, name, value);
}

bool ButtonLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    // Picks the member that the element will fill; null marks an element that is not a state node
    // and goes to the common loader.
    vexo::WowPtr<Node>* target = name == "Regular"    ? &m_button->m_regular
                                 : name == "Down"     ? &m_button->m_down
                                 : name == "Disabled" ? &m_button->m_disabled
                                                      : nullptr;
    if (!target)
        return m_button->GetBaseLoader(m_roots)->OnNode(provider, name);
    // The lookup waits until the whole element is parsed, so a failed parse leaves the previous
    // state node in place.
    NodeLoader loader;
    if (!provider.ParseObject(loader))
        return false;
    *target = FindInRoots(m_roots, loader.node);
    return true;
}

Button::Button(const vexo::Atom& name, Node* node) : Control(name, node), m_loader(*this)
{
    // The touch handlers change the pressed state only by emitting these signals, and this slot
    // does the writing. It must stay ahead of the slots that raise events, so that IsPressed is
    // already right when "Down" or "Up" goes out.
    pressSignal.Connect([this] { SetPressed(true); });
    releaseSignal.Connect([this] { SetPressed(false); });
    pressSignal.Connect([this] { m_events.Raise("Down"); });
    releaseSignal.Connect([this] { m_events.Raise("Up"); });
    clickSignal.Connect([this] { m_events.Raise("Click"); });
    for (const char* event : {"Down", "Up", "Click", "Enable", "Disable"})
        AddEvent(event);
}

Button::~Button() = default;

void Button::SetRegularNode(Node* node)
{
    m_regular = node;
}

void Button::SetDownNode(Node* node)
{
    m_down = node;
}

void Button::SetDisabledNode(Node* node)
{
    m_disabled = node;
}

void Button::Show(Node* node, bool visible)
{
    if (!node || IsNodeDestroyed())
        return;
    if (node->Visibility.Get() != visible)
        node->Visibility.Set(visible);
}

void Button::SetPressed(bool pressed)
{
    // The flag is stored even while the button is disabled; OnEnabledChanged uses it later to show
    // the matching state.
    m_pressed = pressed;
    if (!IsEnabled())
        return;
    // The regular node is hidden on a press even when no Down node is set.
    Show(m_regular.get(), !pressed);
    Show(m_down.get(), pressed);
    Show(m_disabled.get(), false);
}

vexo::xml::ObjectANSI* Button::GetLoader(SceneRoots roots)
{
    m_loader.SetRoots(std::move(roots));
    return &m_loader;
}

void Button::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void Button::OnEnabledChanged()
{
    // Enabling emits the signal for the stored flag, whose first slot calls SetPressed and so
    // restores the state nodes. An unpressed button thus raises "Enable" and then "Up" each time
    // it is enabled, and slots of both signals must accept a null touch.
    if (IsEnabled()) {
        m_events.Raise("Enable");
        if (m_pressed)
            pressSignal.Emit(this, nullptr);
        else
            releaseSignal.Emit(this, nullptr);
        return;
    }
    m_events.Raise("Disable");
    // Set directly, because SetPressed leaves the nodes alone while the button is disabled. The
    // pressed flag is kept.
    Show(m_regular.get(), false);
    Show(m_down.get(), false);
    Show(m_disabled.get(), true);
}

void Button::TouchBegin(input::TouchEvent& event)
{
    if (!m_pressed)
        pressSignal.Emit(this, &event);
}

// Emits only when the touch crosses the edge of the hit area, so moves that stay inside or outside
// cause no signal.
void Button::TouchMove(input::TouchEvent& event)
{
    const bool over = HitTest(event.position);
    if (over && !m_pressed)
        pressSignal.Emit(this, &event);
    else if (!over && m_pressed)
        releaseSignal.Emit(this, &event);
}

// There is no hit test here: the pressed flag left by the last begin or move decides whether this
// is a click. The release comes first, so click slots find IsPressed false.
void Button::TouchEnd(input::TouchEvent& event)
{
    if (!m_pressed)
        return;
    releaseSignal.Emit(this, &event);
    clickSignal.Emit(this, &event);
}

void Button::TouchCancel(int)
{
    if (!m_pressed)
        return;
    // Calls SetPressed directly so that releaseSignal slots do not run; the "Up" event that one of
    // them would raise is therefore raised by hand.
    SetPressed(false);
    m_events.Raise("Up");
}

} // namespace game::controls
