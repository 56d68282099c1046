#include "vexo/lib3d/node/node_visitor.h"

#include "vexo/lib3d/node/bounds.h"

namespace vexo::lib3d::node {

void NodeVisitor::visit(Bounds& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Node&) {}

} // namespace vexo::lib3d::node
