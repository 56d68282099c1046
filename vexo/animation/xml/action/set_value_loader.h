#pragma once
// The "SetValue" action kind: sets a property of the target from a value
// text when the action runs (vexo/animation/xml/value_expressions.h,
// AssignProperty: a literal, else the value of a property path, else a value
// expression with "$current" the property's value). A property the target
// lacks changes nothing.
//
// Attributes: "Property" (name), "Value" (text).
#include <string>

#include "vexo/animation/xml/action/abstract_loader.h"
#include "vexo/atom.h"

namespace vexo::animation::xml::action {

class SetValueLoader : public AbstractLoader {
public:
    bool OnAttribute(const std::string& name, const std::string& value) override;
    ActionFunction create_action() override;
    // A switch (a property true or false) given a value that is no switch
    // word and no path to a property ("ture"): refused when the animation
    // is made, where it would stop the game when it first plays.
    ActionFunction create_check() override;

    Atom property;
    std::string value;
};

} // namespace vexo::animation::xml::action
