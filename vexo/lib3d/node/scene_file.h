#pragma once
// Scene files: XML documents with the root element "Scene" that describe a
// node tree. The "Scene" element stands for the node the file is read into;
// below it every element named by a registered node type is a node of that
// type, its attributes that node's attributes, its elements its children.
//
// Attributes every node takes: "Children" (another scene file read into this
// node at once), "Animations" (an animation file, loaded into the node's
// animation set at the end of its element), "IgnoresParentScale",
// "IgnoresParentOpacity", "Position", "Rotation", "Scale", any property by
// name, and "<ParentType>.<Property>" for the parent's layout (accepted only
// when the parent reports that type). A node without a parent offers other
// names to the animation loaders. Elements: registered node types,
// "MPEmitter" (skipped whole while no such node type is registered),
// animation elements (through the animation loaders), "UserProperties".
// Text in CDATA sections is refused; other character data is ignored. The
// first refused attribute or element fails the whole file.
//
// A file that includes itself, directly or through other files, fails
// instead of recursing; so does an include chain deeper than
// kMaxSceneIncludeDepth files.
#include <cstddef>

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"

namespace vexo::lib3d::node {

class Node;

// How many scene files may be open inside each other through "Children".
inline constexpr std::size_t kMaxSceneIncludeDepth = 16;

// Makes a Bounds named name under parent (as its last child) and reads the
// scene resource into it. A file that cannot be opened, whose root is not
// "Scene" or that has a refused attribute or element raises
// vexo::GluckBadResource ("vexo::lib3d::node::CreateFromResource", "error
// parsing resource", the resource name). On any failure, that one or an
// error of the XML reader (which passes on unchanged), the node is destroyed
// first, taking itself out of parent. The caller owns a parentless result.
Node* CreateFromResource(const Atom& name, Node* parent, const filesystem::String& resource);

// Reads the scene resource into an existing node (its "Scene" attributes
// apply to the node, its elements become further children). False when the
// resource cannot be opened, its root is not "Scene", something was refused,
// or the resource is already being read further out. Errors of the XML
// reader pass on.
bool ReadScene(Node& node, const filesystem::String& resource);

} // namespace vexo::lib3d::node
