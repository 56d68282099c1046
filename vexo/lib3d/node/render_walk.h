#pragma once
// The render walk: how a camera draws a scene tree into a render list.
//
// render_subtree visits the tree below a start node in pre-order. A node
// whose own Visibility is false is skipped with its whole subtree; otherwise
// its render operation runs (Renderable draws itself there, a node with
// ClipChildren draws its children there); then, unless the node clips its
// children or draws them itself (a sub-scene), every child that is shown by its own flag and not culled is
// walked the same way. The start node's culled flag is not looked at: only
// children are culled.
//
// Ordinary nodes allocate nothing during the walk; a clipping node makes one
// render model per model it hands to the outer list.
namespace vexo::lib3d::hard {
class Hardware;
class RenderList;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

class Node;

void render_subtree(hard::Hardware* hardware, hard::RenderList& list, Node& node);

} // namespace vexo::lib3d::node
