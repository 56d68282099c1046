#pragma once
// The kinds of the "Action" element of animation files: a kind reads its own
// attributes and then makes its action, a function run once on the target
// node each time the action's turn comes.
//
// A kind answers OnAttribute true for its own attributes and false for every
// other name (and for a value that does not convert), so that the common
// attributes reach the element. create_action copies what the kind read:
// the loader may be destroyed afterwards. The action is called with the
// target node (never null; a target destroyed before the turn of its action
// is not called with).
#include <functional>
#include <string>

namespace vexo::lib3d::node {
class Node;
}

namespace vexo::animation::xml::action {

using ActionFunction = std::function<void(lib3d::node::Node*)>;

class AbstractLoader {
public:
    virtual ~AbstractLoader() = default;

    virtual bool OnAttribute(const std::string& name, const std::string& value) = 0;
    virtual ActionFunction create_action() = 0;
    // Run on the target when the animation is made for it: throws
    // vexo::Gluck for a value the action could never take there (the words
    // without the file and line, which the element adds). None by default.
    virtual ActionFunction create_check() { return {}; }
    // Whether the action runs what other elements describe (a broadcast
    // starts the animations that listen for it): an error while it runs is
    // then theirs, and leaves without this element's file and line.
    virtual bool runs_others() const { return false; }
};

} // namespace vexo::animation::xml::action
