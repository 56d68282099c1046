#pragma once
// Push buttons.
//
// A button shows one of three state nodes (Regular while enabled and not
// pressed, Down while enabled and pressed, Disabled while disabled) and
// reports through three signals, each with the control and the touch that
// caused it (null when none did): pressSignal, releaseSignal, clickSignal.
// Its control events "Down", "Up" and "Click" follow the signals; "Enable"
// and "Disable" follow SetEnabled. The button's own slots come first on
// every signal (state nodes, then the event), so game code connected later
// sees them done.
//
// A touch that begins on the button presses it; sliding off releases it and
// sliding back presses it again; the end of a touch that still presses it
// releases and clicks. A cancelled touch releases silently (event "Up", no
// signal).
//
// Elements of a button, besides the common ones:
//   <Regular Node="..."/> <Down Node="..."/> <Disabled Node="..."/>
// each naming a node under the scene roots (searched in order, recursively;
// a name found nowhere leaves that state node empty). State nodes are held
// by weak pointers: a destroyed one counts as absent.
#include "game/src/controls/control.h"

namespace game::controls {

class Button;

// A state-node element: the attribute "Node" alone.
class NodeLoader : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    std::string node;
};

class ButtonLoader : public vexo::xml::ObjectANSI {
public:
    explicit ButtonLoader(Button& button) : m_button(&button) {}

    void SetRoots(SceneRoots roots) { m_roots = std::move(roots); }

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

protected:
    Button* m_button;
    SceneRoots m_roots;
};

class Button : public Control {
public:
    using TouchSignal = yacsi::Signal<Control*, input::TouchEvent*>;

    Button(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~Button() override;

    TouchSignal pressSignal;
    TouchSignal releaseSignal;
    TouchSignal clickSignal;

    // Sets the pressed flag; while enabled also the state nodes.
    void SetPressed(bool pressed);
    bool IsPressed() const { return m_pressed; }

    // The state nodes (null when absent or destroyed).
    void SetRegularNode(vexo::lib3d::node::Node* node);
    void SetDownNode(vexo::lib3d::node::Node* node);
    void SetDisabledNode(vexo::lib3d::node::Node* node);
    vexo::lib3d::node::Node* GetRegularNode() const { return m_regular.get(); }
    vexo::lib3d::node::Node* GetDownNode() const { return m_down.get(); }
    vexo::lib3d::node::Node* GetDisabledNode() const { return m_disabled.get(); }

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    void OnEnabledChanged() override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;
    void TouchCancel(int touchId) override;

protected:
    // The common loader, for the loaders of derived classes.
    vexo::xml::ObjectANSI* GetBaseLoader(SceneRoots roots) { return Control::GetLoader(std::move(roots)); }

private:
    friend class ButtonLoader;

    // Writes the node's Visibility when it differs; nothing for an absent
    // node or once the button's own node is gone.
    void Show(vexo::lib3d::node::Node* node, bool visible);

    bool m_pressed = false;
    ButtonLoader m_loader;
    vexo::WowPtr<vexo::lib3d::node::Node> m_regular;
    vexo::WowPtr<vexo::lib3d::node::Node> m_down;
    vexo::WowPtr<vexo::lib3d::node::Node> m_disabled;
};

// The first node of that name under the roots, in order, each searched
// recursively; null when none has it or the name is empty.
vexo::lib3d::node::Node* FindInRoots(const SceneRoots& roots, const std::string& name);
// The node an element of a control's declaration names for the control to
// move (a scroll's or a zoom's "Target"), as FindInRoots finds it. A name that no root
// has is refused at the element's line, naming the element, the control and
// the name (the controls file then fails to load): null, and the loader
// answers false. An empty name names no node: null, not refused.
vexo::lib3d::node::Node* FindNamedNode(vexo::xml::Provider& provider, const SceneRoots& roots, const std::string& name,
                                       const std::string& element, const ControlBase& control);

} // namespace game::controls
