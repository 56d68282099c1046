#include "vexo/lib3d/node/node_visitor.h"

#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/mp/node/emitter.h"

namespace vexo::lib3d::node {

void NodeVisitor::visit(Bounds& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Camera& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Root& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(mp::node::Emitter& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Node&) {}

} // namespace vexo::lib3d::node
