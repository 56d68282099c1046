#pragma once
// The "DeleteNode" action kind: deletes the target, never inside the
// animation update that runs the action. The action posts a task holding a
// weak pointer to the node to the scheduler with delay 0; at the scheduler's
// next run (the start of the next pump) the task deletes the node with its
// subtree when it still exists. So an action run by the animation manager's
// free-running animations deletes its node in the pump of the same frame,
// and one run in a node's animation set (itself updated by the pump) in the
// next frame; two such actions on one node delete it once.
//
// A node without a parent is not deleted: it is the top of a tree that its
// owner (code or a screen) holds and will delete itself.
//
// No attributes of its own.
#include "vexo/animation/xml/action/abstract_loader.h"
#include "vexo/wow_ptr.h"

namespace vexo::animation::xml::action {

class DeleteNodeLoader : public AbstractLoader {
public:
    bool OnAttribute(const std::string& name, const std::string& value) override;
    ActionFunction create_action() override;

    // Posts the deletion of the node.
    static void DeleteNode(lib3d::node::Node* node);
    // The posted task: deletes the node when it is still alive.
    static void DeleteIfAlive(const WowPtr<lib3d::node::Node>& node);
};

} // namespace vexo::animation::xml::action
