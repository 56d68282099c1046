#pragma once
// The animation files of a shape's life (its start, finish and death, a
// link's birth and death, a bubble's burst) play on nodes that may still
// hold the earlier stages: each file puts its animations in the group
// "life", where a later stage ends the earlier one.
//
// A plain load does not settle which stage is left playing: it merges the
// file and then starts every start-on-load animation of the node again,
// and within a group the one whose name the process met last wins. A
// candy's "Start" would then outlast its "Dying" (the released sprite stays
// on screen for good) in any process that happened to meet the name "Dying"
// before "Start".
#include <string>

namespace vexo::lib3d::node {
class Node;
}

// Loads the animation file into the node's set (vexo::Gluck as the load
// raises it) and leaves the file's own start-on-load animations playing, in
// the file's order, each ending what plays in its group.
void LoadLifeAnimation(vexo::lib3d::node::Node& node, const std::string& file);
