// The "SetValue" action kind.
#include "vexo/animation/xml/action/set_value_loader.h"

#include "vexo/animation/xml/paths.h"
#include "vexo/animation/xml/value_expressions.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/properties/dependency_property.h"
#include "vexo/properties/properties_loader.h"
#include "vexo/properties/text_form.h"

namespace vexo::animation::xml::action {

bool SetValueLoader::OnAttribute(const std::string& name, const std::string& text)
{
    if (name == "Property") {
        property = Atom(text);
        return true;
    }
    if (name == "Value") {
        // Kept as text, since the type it must convert to is that of the target's property, known
        // only once there is a node.
        value = text;
        return true;
    }
    return false;
}

ActionFunction SetValueLoader::create_action()
{
    // The text is evaluated anew at each run, so a path or "$current" gives the value of that
    // moment.
    return [property = property, value = value](lib3d::node::Node* node) { AssignProperty(node, property, value); };
}

ActionFunction SetValueLoader::create_check()
{
    return [property = property, value = value](lib3d::node::Node* node) {
        properties::AbstractDependencyProperty* found = node->FindProperty(property);
        // Only a bool property is judged ahead. A missing one passes because the action changes
        // nothing there, and other types pass untested.
        if (!found || found->GetType() != properties::kTypeBool)
            return;
        bool word = false;
        if (properties::TextForm<bool>::Parse(value, word) || ResolvePropertyPath(node, value))
            return;
        // A path may lead to a node made later; a plain word never becomes one.
        if (value.find_first_of(".|#$[") != std::string::npos)
            return;
        // For a bool property, "ture" is no switch word, resolves to no property and holds none of
        // the path characters, so it arrives here; "door.Open" has a dot and returns above even
        // when nothing resolves yet. ActionLoader puts the element's place before these words.
        throw Gluck("vexo::animation::xml::action::SetValueLoader",
                    "Property \"" + property.GetName() + "\": Value \"" + value + "\" is not taken (allowed: " +
                        properties::AllowedValues<bool>() + ", or a path to such a property)");
    };
}

} // namespace vexo::animation::xml::action
