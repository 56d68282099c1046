/*
 * Passes a visit from a node's class up to its base class until an overridden operation, or the
 * empty one for Node, takes it. Each forwarding step casts the reference to the base type and
 * calls visit again, so the static type picks the overload while the call stays virtual. A Grid,
 * for instance, goes to Layouter, then Bounds, then Node. The casts need the complete node
 * classes, hence the includes.
 */
#include "vexo/lib3d/node/node_visitor.h"

#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/layout/grid.h"
#include "vexo/lib3d/node/layout/group_panel.h"
#include "vexo/lib3d/node/layout/margins.h"
#include "vexo/lib3d/node/layout/panel.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/mesh.h"
#include "vexo/lib3d/node/pie.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/shape/spline.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/tiled_sprite.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/mp/node/emitter.h"

namespace vexo::lib3d::node {

void NodeVisitor::visit(Bounds& node)
{
    // Without the cast the call would pick this same overload and recurse without end.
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

void NodeVisitor::visit(Sprite& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Text& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(FragmentSprite& node)
{
    visit(static_cast<Sprite&>(node));
}

void NodeVisitor::visit(TiledSprite& node)
{
    visit(static_cast<Sprite&>(node));
}

void NodeVisitor::visit(Pie& node)
{
    visit(static_cast<Sprite&>(node));
}

void NodeVisitor::visit(mp::node::Emitter& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(layout::Layouter& node)
{
    // Goes to Bounds rather than straight to Node, so a visitor that overrides only the Bounds
    // operation also receives the layouters.
    visit(static_cast<Bounds&>(node));
}

void NodeVisitor::visit(layout::Panel& node)
{
    visit(static_cast<layout::Layouter&>(node));
}

void NodeVisitor::visit(layout::Grid& node)
{
    visit(static_cast<layout::Layouter&>(node));
}

void NodeVisitor::visit(layout::StackPanel& node)
{
    visit(static_cast<layout::Layouter&>(node));
}

void NodeVisitor::visit(layout::GroupPanel& node)
{
    visit(static_cast<layout::Layouter&>(node));
}

void NodeVisitor::visit(layout::Margins& node)
{
    visit(static_cast<layout::Layouter&>(node));
}

void NodeVisitor::visit(shape::Spline& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Void& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Plane& node)
{
    visit(static_cast<Node&>(node));
}

void NodeVisitor::visit(Mesh& node)
{
    visit(static_cast<Node&>(node));
}

// End of the chains: a node is ignored when no operation on its way here is overridden.
void NodeVisitor::visit(Node&) {}

} // namespace vexo::lib3d::node
