// The "SetValue" action kind.
#include "vexo/animation/xml/action/set_value_loader.h"

#include "vexo/animation/xml/value_expressions.h"

namespace vexo::animation::xml::action {

bool SetValueLoader::OnAttribute(const std::string& name, const std::string& text)
{
    if (name == "Property") {
        property = Atom(text);
        return true;
    }
    if (name == "Value") {
        value = text;
        return true;
    }
    return false;
}

ActionFunction SetValueLoader::create_action()
{
    return [property = property, value = value](lib3d::node::Node* node) { AssignProperty(node, property, value); };
}

} // namespace vexo::animation::xml::action
