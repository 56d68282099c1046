#pragma once
// The base of every control: the framework's unit of user interaction.
//
// A control has a name (looked up by collections), a modal level (touches go
// only to the controls of the highest level present), an enabled flag (a
// disabled control is never hit-tested), a property table, and the rules by
// which it shares touches. Controls are shared: collections, loaders and game
// code hold them by std::shared_ptr. Node-bound controls derive from Control
// (control.h); the node-less groups derive from this class directly.
//
// Common attributes of a control element (names matched exactly):
//   MultitouchMode="GRAB"   a word of kMultitouchWords
//   InputSharing="EXCLUSIVE" a word of kInputSharingWords
//   Enabled="false"         a boolean word, stored without OnEnabledChanged
//   ModalLevel="2"          a decimal integer
// and the child elements <InputSharing Value="..."/> and, for node-bound
// controls, <Events> (control_events.h). Anything else refuses.
#include <memory>
#include <vector>

#include "game/src/input/touch_event.h"
#include "vexo/atom.h"
#include "vexo/nocopy.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d::node {
class Node;
}

namespace game {
class Properties;
}

namespace game::controls {

class Control;
class EditLine;
class RadioGroup;
class Group;
class Area;
class PageScroll;
class Scroll;
class Zoom;
class DragArea;
class DragAndDrop;
class CheckButton;
class Button;
class AlphaButton;

// One operation per concrete control class. Slider and GesturesArea call the
// Control operation, RadioButton the CheckButton one, CheckBox the Button one.
class ControlVisitor {
public:
    virtual ~ControlVisitor() = default;
    virtual void Visit(Control& control) = 0;
    virtual void Visit(EditLine& control) = 0;
    virtual void Visit(RadioGroup& control) = 0;
    virtual void Visit(Group& control) = 0;
    virtual void Visit(Area& control) = 0;
    virtual void Visit(PageScroll& control) = 0;
    virtual void Visit(Scroll& control) = 0;
    virtual void Visit(Zoom& control) = 0;
    virtual void Visit(DragArea& control) = 0;
    virtual void Visit(DragAndDrop& control) = 0;
    virtual void Visit(CheckButton& control) = 0;
    virtual void Visit(Button& control) = 0;
    virtual void Visit(AlphaButton& control) = 0;
};

using SceneRoots = std::vector<vexo::lib3d::node::Node*>;

class ControlBase : private vexo::Nocopy {
public:
    explicit ControlBase(const vexo::Atom& name);
    virtual ~ControlBase();

    const vexo::Atom& GetName() const;
    int GetModalLevel() const;
    bool IsEnabled() const;
    Properties& GetProperties();
    // Replaces the whole table by a copy.
    void SetProperties(const Properties& properties);
    input::InputSharing GetInputSharing() const;
    input::MultitouchMode GetMultitouchMode() const;

    // Nothing when the value is the stored one; else stores it and calls
    // OnEnabledChanged.
    void SetEnabled(bool enabled);

    // The XML loader of the control's element, owned by the control. The
    // roots are the scene roots of the screen or window being loaded, in
    // layer order; the base ignores them and answers its loader of the
    // common attributes, made on the first call. Derived classes answer
    // loaders of their own that hand what they do not take to this one.
    virtual vexo::xml::ObjectANSI* GetLoader(SceneRoots roots);
    virtual void Accept(ControlVisitor& visitor) = 0;
    // Drops any interaction in progress. Collections call it on the controls
    // they remove, possibly more than once.
    virtual void Deactivate();
    // Called by SetEnabled after a change.
    virtual void OnEnabledChanged();

private:
    friend class DefaultControlLoader;
    struct Privates;
    std::unique_ptr<Privates> m_privates;
};

// The loader of the common attributes and elements.
class DefaultControlLoader : public vexo::xml::ObjectANSI {
public:
    explicit DefaultControlLoader(ControlBase& control) : m_control(&control) {}

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    ControlBase* m_control;
};

// The <InputSharing Value="..."/> element.
class InputSharingLoader : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    input::InputSharing value = input::INPUT_SHARE_CONTINUE;
};

} // namespace game::controls
