#include "vexo/lib3d/node/node_broadcast.h"

#include <vector>

#include "vexo/lib3d/node/node.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {

NodeBroadcast::NodeBroadcast(Node& owner) : m_owner(&owner) {}

void NodeBroadcast::subscribe(const Atom& event, Handler handler)
{
    // A multimap puts an equal key after the existing ones: subscription order.
    m_handlers.emplace(event, std::move(handler));
}

bool NodeBroadcast::has_handlers(const Atom& event) const
{
    return m_handlers.find(event) != m_handlers.end();
}

void NodeBroadcast::broadcast(const Atom& event, bool recursive)
{
    // The owner (and with it this table) may be destroyed by a handler; the
    // weak pointer tells, and nothing of this table is touched afterwards.
    const WowPtr<Node> owner(m_owner);
    // Map iterators survive insertions, and handlers added for this event
    // land before the first entry of a later event: the walk reaches them.
    for (auto it = m_handlers.lower_bound(event); it != m_handlers.end() && it->first == event; ++it) {
        it->second();
        if (!owner)
            return;
    }
    if (!recursive || owner->get_children().empty())
        return;
    // The children of this moment, held weakly: a handler below may destroy
    // any of them (or this node) while the walk goes on.
    std::vector<WowPtr<Node>> children(owner->get_children().begin(), owner->get_children().end());
    for (const WowPtr<Node>& child : children) {
        if (!owner)
            return;
        if (child && child->get_parent() == owner.get())
            child->get_broadcast().broadcast(event, true);
    }
}

} // namespace vexo::lib3d::node
