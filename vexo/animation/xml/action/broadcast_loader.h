#pragma once
// The "Broadcast" action kind: raises a named event on the target's event
// table (made on first use), and with IncludeChildren on every node of its
// subtree (vexo/lib3d/node/node_broadcast.h). Errors of a handler leave the
// animation update that ran the action.
//
// Attributes: "Broadcast" (the event name), "IncludeChildren" (boolean, true
// when not given).
#include <string>

#include "vexo/animation/xml/action/abstract_loader.h"

namespace vexo::animation::xml::action {

class BroadcastLoader : public AbstractLoader {
public:
    bool OnAttribute(const std::string& name, const std::string& value) override;
    ActionFunction create_action() override;
    // The listeners' errors are theirs.
    bool runs_others() const override { return true; }

    std::string event;
    bool include_children = true;
};

} // namespace vexo::animation::xml::action
