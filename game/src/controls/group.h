#pragma once
// Node-less containers of controls.
//
// A Group holds member controls and member groups (the children of its
// element in a controls file) and enables or disables them together: every
// control its collection's ForEach reaches takes the group's new state, so
// re-enabling a group enables members that were disabled one by one.
//
// A RadioGroup keeps exactly one of its radio buttons checked. Once its
// children are loaded it adopts every RadioButton that ForEach reaches, in
// that order: the first enabled one is checked, every other one unchecked
// (whatever its "Checked" attribute said). A click on an adopted button
// selects it: the others are unchecked and selectionSignal fires with the
// clicked button. Buttons added later are not adopted.
#include <memory>
#include <vector>

#include "game/src/controls/control_base.h"
#include "game/src/controls/control_collection.h"
#include "vexo/yacsi/signal.h"

namespace game::controls {

class RadioButton;

class Group : public ControlBase {
public:
    explicit Group(const vexo::Atom& name);
    ~Group() override;

    DefaultControlCollection& GetControls() { return m_controls; }

    void Accept(ControlVisitor& visitor) override;
    void OnEnabledChanged() override;
    // Called once by the controls-file loader after the children are loaded.
    virtual void OnChildrenLoaded();

private:
    DefaultControlCollection m_controls;
};

class RadioGroupPrivates {
public:
    RadioGroupPrivates() = default;
    RadioGroupPrivates(const RadioGroupPrivates&) = delete;
    RadioGroupPrivates& operator=(const RadioGroupPrivates&) = delete;
    ~RadioGroupPrivates();

    // Unchecks every other checked button, checks this one when it is not
    // checked, and records the index.
    void Select(RadioButton* button, int index);

    std::vector<std::shared_ptr<RadioButton>> buttons;
    int selected = -1;
    // The group's slots on its buttons' click signals, dropped with the
    // group so that a button that outlives it calls nothing.
    std::vector<yacsi::Connection> connections;
};

class RadioGroup : public Group {
public:
    explicit RadioGroup(const vexo::Atom& name);
    ~RadioGroup() override;

    yacsi::Signal<std::shared_ptr<Control>> selectionSignal;

    // The adopted buttons in adoption order, and the selected index (-1 for
    // none).
    const std::vector<std::shared_ptr<RadioButton>>& GetButtons() const { return m_privates->buttons; }
    int GetSelectedIndex() const { return m_privates->selected; }

    void Accept(ControlVisitor& visitor) override;
    void OnChildrenLoaded() override;

private:
    std::unique_ptr<RadioGroupPrivates> m_privates;
};

} // namespace game::controls
