#pragma once
// The layout properties that the menu scenes' show and hide animations read,
// shared by the menu screens (MenuScreen::PrepareLayout) and the windows
// (BaseWindow::PrepareLayout): "ToPos", "FromPos", "LayoutedPos" (each the
// node's Position), "LayoutedX" and "LayoutedY". The animations move a node
// away from and back to the place the layout gave it.
namespace vexo::lib3d::node {
class Node;
}

// Adds the five layout properties to the node (a name it already has keeps
// its first registration).
void AddLayoutProperties(vexo::lib3d::node::Node& node);
