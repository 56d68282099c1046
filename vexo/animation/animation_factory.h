#pragma once
// A recipe for an animation rather than an animation: called with a node (or
// none), it builds a new animation for that node, owned by the caller, or
// none when it cannot (a target or a property that is not there).
//
// Animation files keep one per definition and call it at every start, so
// every start gets a fresh animation resolved against the node tree of that
// moment; composites call their children's.
#include <functional>
#include <memory>

namespace vexo::lib3d::node {
class Node;
}

namespace vexo::animation {

class AbstractAnimation;

using AnimationFactory = std::function<std::unique_ptr<AbstractAnimation>(lib3d::node::Node*)>;

} // namespace vexo::animation
