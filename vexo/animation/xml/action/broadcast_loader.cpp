// The "Broadcast" action kind.
#include "vexo/animation/xml/action/broadcast_loader.h"

#include "vexo/atom.h"
#include "vexo/converter.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"

namespace vexo::animation::xml::action {

bool BroadcastLoader::OnAttribute(const std::string& name, const std::string& value)
{
    // The test on the name is exact, so "broadcast" in lower case is no attribute of this kind.
    if (name == "Broadcast") {
        event = value;
        return true;
    }
    // ParseBool's answer is passed on, so a text it refuses looks like an unknown name and ends up
    // refused by the common attributes too.
    if (name == "IncludeChildren")
        return converter::ParseBool(value, include_children);
    return false;
}

ActionFunction BroadcastLoader::create_action()
{
    // The text becomes an Atom once, here, and each run raises that same Atom.
    return [event = Atom(event), recursive = include_children](lib3d::node::Node* node) {
        node->get_broadcast().broadcast(event, recursive);
    };
}

} // namespace vexo::animation::xml::action
