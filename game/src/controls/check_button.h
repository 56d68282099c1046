#pragma once
// Toggles: check buttons, check boxes and radio buttons.
//
// A CheckButton is a button with a checked flag. With CheckOnClick (the
// default) each click toggles the flag through SetChecked and then emits
// checkChangedSignal (control, new state). SetChecked itself raises "Check"
// or "Uncheck" (even when the value did not change) and emits nothing, so
// screens can show options without hearing their own writes. Attributes:
// Checked="true" (stored without an event), CheckOnClick="false".
//
// A CheckBox keeps its pressed look from one click to the next: a touch that
// ends over it flips pressed and clicks; one that ends elsewhere changes
// nothing.
//
// A RadioButton belongs to a RadioGroup (group.h), which keeps one of its
// buttons checked. While disabled it stores a new state without an event and
// raises the matching event when it is enabled again.
#include "game/src/controls/button.h"

namespace game::controls {

class CheckButton;
class RadioGroup;

class CheckButtonLoader : public ButtonLoader {
public:
    explicit CheckButtonLoader(CheckButton& button);

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

private:
    CheckButton* m_check;
};

class CheckButton : public Button {
public:
    CheckButton(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~CheckButton() override;

    yacsi::Signal<Control*, bool> checkChangedSignal;

    bool IsChecked() const { return m_checked; }
    bool GetCheckOnClick() const { return m_checkOnClick; }
    void SetCheckOnClick(bool check) { m_checkOnClick = check; }

    // The slot of clickSignal.
    void OnClick();

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    // Stores the state and raises "Check" or "Uncheck".
    virtual void SetChecked(bool checked);

protected:
    // Stores the state alone.
    void StoreChecked(bool checked) { m_checked = checked; }

private:
    friend class CheckButtonLoader;

    bool m_checked = false;
    bool m_checkOnClick = true;
    CheckButtonLoader m_checkLoader;
};

class CheckBox : public Button {
public:
    CheckBox(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~CheckBox() override;

    void TouchBegin(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;

private:
    const bool m_toggle = true;
};

class RadioButton : public CheckButton {
public:
    RadioButton(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~RadioButton() override;

    void SetGroup(RadioGroup* group) { m_group = group; }
    RadioGroup* GetGroup() const { return m_group; }

    void OnEnabledChanged() override;
    void SetChecked(bool checked) override;

private:
    RadioGroup* m_group = nullptr;
};

} // namespace game::controls
