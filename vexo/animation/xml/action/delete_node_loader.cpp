// The "DeleteNode" action kind.
#include "vexo/animation/xml/action/delete_node_loader.h"

#include "vexo/animate/scheduler.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::animation::xml::action {

bool DeleteNodeLoader::OnAttribute(const std::string&, const std::string&)
{
    return false;
}

ActionFunction DeleteNodeLoader::create_action()
{
    return [](lib3d::node::Node* node) { DeleteNode(node); };
}

void DeleteNodeLoader::DeleteNode(lib3d::node::Node* node)
{
    if (!node)
        return;
    // Deleting here would destroy the node while the action called with it is still running. The
    // task holds the node weakly because something else may delete it first.
    animate::Scheduler::Instance().Post([weak = WowPtr<lib3d::node::Node>(node)] { DeleteIfAlive(weak); }, 0.0f);
}

void DeleteNodeLoader::DeleteIfAlive(const WowPtr<lib3d::node::Node>& node)
{
    // The weak pointer is tested before get_parent, so a second task for the same node stops here.
    if (node && node->get_parent())
        delete node.get();
}

} // namespace vexo::animation::xml::action
