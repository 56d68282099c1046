// Groups and radio groups.
#include "game/src/controls/group.h"

#include "game/src/controls/check_button.h"

namespace game::controls {

// Passes a group's enabled state on to its controls and keeps the radio buttons of a group
// exclusive. After loading, the radio group adopts its buttons, connects to their clicks and picks
// the initial one; from then on each click runs Select and emits the selection.
Group::Group(const vexo::Atom& name) : ControlBase(name) {}

Group::~Group() = default;

void Group::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void Group::OnEnabledChanged()
{
    const bool enabled = IsEnabled();
    m_controls.ForEach([enabled](const std::shared_ptr<Control>& control) { control->SetEnabled(enabled); });
}

void Group::OnChildrenLoaded() {}

// The slots hold plain pointers to this object and its group, so they must be cut before either
// goes away.
RadioGroupPrivates::~RadioGroupPrivates()
{
    for (yacsi::Connection& connection : connections)
        connection.Disconnect();
}

// The others are unchecked before this button is checked, and the index is stored last, so
// handlers running in between still read the previous index.
void RadioGroupPrivates::Select(RadioButton* button, int index)
{
    // By copy: a SetChecked handler may reach the group again.
    const std::vector<std::shared_ptr<RadioButton>> adopted = buttons;
    for (const auto& other : adopted)
        if (other.get() != button && other->IsChecked())
            other->SetChecked(false);
    if (!button->IsChecked())
        button->SetChecked(true);
    selected = index;
}

RadioGroup::RadioGroup(const vexo::Atom& name) : Group(name), m_privates(std::make_unique<RadioGroupPrivates>()) {}

RadioGroup::~RadioGroup() = default;

void RadioGroup::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void RadioGroup::OnChildrenLoaded()
{
    RadioGroupPrivates* privates = m_privates.get();
    GetControls().ForEach([this, privates](const std::shared_ptr<Control>& control) {
        auto button = std::dynamic_pointer_cast<RadioButton>(control);
        if (!button)
            return;
        button->SetGroup(this);
        // Counts adopted radio buttons only: after a check box, the first radio button still gets
        // index 0.
        const int index = static_cast<int>(privates->buttons.size());
        privates->buttons.push_back(button);
        // Weak: a button's own signal holding it strongly would keep it
        // alive for ever.
        std::weak_ptr<RadioButton> weak = button;
        privates->connections.push_back(button->clickSignal.Connect([privates, weak, index] {
            if (auto clicked = weak.lock())
                privates->Select(clicked.get(), index);
        }));
        privates->connections.push_back(button->clickSignal.Connect([this, weak] {
            if (auto clicked = weak.lock())
                selectionSignal.Emit(clicked);
        }));
        // Disabled buttons ahead of the first enabled one are unchecked and passed over. If none
        // is enabled, selected stays -1. This initial choice does not emit selectionSignal.
        if (privates->selected == -1 && button->IsEnabled()) {
            privates->selected = index;
            privates->Select(button.get(), index);
        } else {
            button->SetChecked(false);
        }
    });
}

} // namespace game::controls
