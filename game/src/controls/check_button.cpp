// Check buttons, check boxes and radio buttons.
#include "game/src/controls/check_button.h"

#include "vexo/converter.h"

namespace game::controls {

// Keeps its own typed pointer, since the base class holds the button only as a Button.
CheckButtonLoader::CheckButtonLoader(CheckButton& button) : ButtonLoader(button), m_check(&button) {}

bool CheckButtonLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    // Writes the flag directly instead of going through SetChecked, so loading raises no event.
    if (name == "Checked")
        return vexo::converter::ParseBool(value, m_check->m_checked);
    if (name == "CheckOnClick")
        return vexo::converter::ParseBool(value, m_check->m_checkOnClick);
    return ButtonLoader::OnAttribute(provider, name, value);
}

CheckButton::CheckButton(const vexo::Atom& name, vexo::lib3d::node::Node* node)
    : Button(name, node), m_checkLoader(*this)
{
    // Connected after the slots of Button's constructor, so "Click" is raised before "Check" or
    // "Uncheck".
    clickSignal.Connect([this] { OnClick(); });
    AddEvent("Check");
    AddEvent("Uncheck");
}

CheckButton::~CheckButton() = default;

void CheckButton::OnClick()
{
    if (!m_checkOnClick)
        return;
    // The call is virtual, so a RadioButton applies its own rule for the disabled state. The
    // signal then reads the flag again and carries what was stored.
    SetChecked(!m_checked);
    checkChangedSignal.Emit(this, m_checked);
}

vexo::xml::ObjectANSI* CheckButton::GetLoader(SceneRoots roots)
{
    m_checkLoader.SetRoots(std::move(roots));
    return &m_checkLoader;
}

void CheckButton::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void CheckButton::SetChecked(bool checked)
{
    m_checked = checked;
    m_events.Raise(checked ? "Check" : "Uncheck");
}

CheckBox::CheckBox(const vexo::Atom& name, vexo::lib3d::node::Node* node) : Button(name, node) {}

CheckBox::~CheckBox() = default;

// A begin does nothing, so the look left by the previous click stays until the touch ends.
void CheckBox::TouchBegin(input::TouchEvent&) {}

void CheckBox::TouchEnd(input::TouchEvent& event)
{
    if (!m_toggle) {
        Button::TouchEnd(event);
        return;
    }
    if (!HitTest(event.position))
        return;
    // IsPressed serves as the toggle's state: the first click emits pressSignal, whose slot sets
    // the flag, and the next one finds it set and emits releaseSignal. The click follows the flip,
    // so its slots see the new state.
    if (IsPressed())
        releaseSignal.Emit(this, &event);
    else
        pressSignal.Emit(this, &event);
    clickSignal.Emit(this, &event);
}

RadioButton::RadioButton(const vexo::Atom& name, vexo::lib3d::node::Node* node) : CheckButton(name, node) {}

RadioButton::~RadioButton() = default;

void RadioButton::OnEnabledChanged()
{
    // The base runs first, so "Enable" and the press or release come before the check event. That
    // event is raised on every enabling, even when the state did not change meanwhile.
    CheckButton::OnEnabledChanged();
    if (IsEnabled())
        SetChecked(IsChecked());
}

void RadioButton::SetChecked(bool checked)
{
    if (IsEnabled())
        CheckButton::SetChecked(checked);
    else
        StoreChecked(checked);
}

} // namespace game::controls
