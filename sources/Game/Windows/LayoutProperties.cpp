// The layout properties of the menus' animated nodes.
#include "sources/Game/Windows/LayoutProperties.h"

#include "vexo/atom.h"
#include "vexo/lib3d/node/node.h"

// Gives a node five user properties, all taken from its position at the time of the call, so any
// move that should count, such as FinishWindow's centring of its buttons, must come first.
void AddLayoutProperties(vexo::lib3d::node::Node& node)
{
    using Vector2 = vexo::math::Vector2<float>;
    const Vector2 position = node.Position.Get();
    node.AddUserProperty<Vector2>(vexo::Atom("ToPos"), position);
    node.AddUserProperty<Vector2>(vexo::Atom("FromPos"), position);
    node.AddUserProperty<Vector2>(vexo::Atom("LayoutedPos"), position);
    node.AddUserProperty<float>(vexo::Atom("LayoutedX"), position.x);
    node.AddUserProperty<float>(vexo::Atom("LayoutedY"), position.y);
}
