#pragma once
// The two path notations by which animations reach other nodes and
// properties. Paths are resolved anew at every start of an animation, against
// the node tree of that moment; nothing is cached.
//
// A node path ("Child" of an animation element) is one name made of segments
// separated by "|", each one step from the current node:
//   "#parent#"  the parent;
//   "#<n>#"     child n (0 first) when the text between the "#" reads as a
//               decimal integer; a negative or too large n leads to nothing;
//   "#<type>#"  otherwise the first child whose type name is that text;
//   <name>      find_child (not recursive): the node itself when it bears the
//               name, else its first direct child of that name.
// Empty segments between two separators, and before a leading one, are kept
// (they look up the empty name); a trailing separator adds no segment.
//
// A property path ("$root.Width", "Hand.Rotation", "Opacity") is segments
// separated by "."; every segment but the last leads from node to node
// ("$root": the top of the tree; another name: the node's link of that name,
// else find_child not recursive, else find_child recursive from the top), and
// the last names a property of the node reached.
//
// Nothing here throws; a path that leads nowhere gives null.
#include <string>

#include "vexo/atom.h"

namespace vexo::lib3d::node {
class Node;
}
namespace vexo::properties {
class AbstractDependencyProperty;
}

namespace vexo::animation::xml {

// The node the path leads to from the node; the node itself for the empty
// path; null when a step leads to nothing (or for a null node).
lib3d::node::Node* ResolveNodePath(lib3d::node::Node* node, const Atom& path);

// The first of: the node's link of that name (while its node exists),
// find_child recursive from the node, find_child recursive from the top of
// its tree, the node itself. Null only for a null node.
lib3d::node::Node* FindTargetNode(lib3d::node::Node* node, const std::string& name);

// The property the path names from the node, or null (the empty text, a
// node step that finds nothing, a property the node does not have).
properties::AbstractDependencyProperty* ResolvePropertyPath(lib3d::node::Node* node, const std::string& path);
// The same, also telling the node that holds the property found (untouched
// when there is none), for callers that must watch that node's lifetime.
properties::AbstractDependencyProperty* ResolvePropertyPath(lib3d::node::Node* node, const std::string& path,
                                                            lib3d::node::Node*& holder);

} // namespace vexo::animation::xml
