#pragma once
// A node's table of named event handlers.
//
// A node makes its table on first request (Node::get_broadcast) and owns it.
// Game code, screens and animations subscribe handlers to event names and
// broadcast names to a node, optionally to its whole subtree; every handler
// registered for the name on the visited nodes runs at once, in order.
#include <functional>
#include <map>

#include "vexo/atom.h"
#include "vexo/nocopy.h"

namespace vexo::lib3d::node {

class Node;

class NodeBroadcast : private Nocopy {
public:
    using Handler = std::function<void()>;

    // An empty table of the node (made by Node::get_broadcast).
    explicit NodeBroadcast(Node& owner);

    // Adds the handler after every handler of that event; the same handler
    // may be added twice and then runs twice. Handlers live as long as the
    // table. A handler added for the event while it is broadcast on this
    // node runs in the same broadcast.
    void subscribe(const Atom& event, Handler handler);

    // Runs this node's handlers of the event in subscription order; then,
    // when recursive, the same on every child in order (depth first,
    // pre-order), making the children's tables as it goes. An empty handler
    // throws std::bad_function_call; an exception of a handler ends the
    // broadcast there and reaches the caller.
    //
    // A handler may destroy nodes of the subtree being visited: a destroyed
    // node is passed over, and a destroyed node's remaining handlers do not
    // run.
    void broadcast(const Atom& event, bool recursive);

    // True when this node (not its children) has a handler for the event.
    bool has_handlers(const Atom& event) const;

private:
    Node* m_owner;
    std::multimap<Atom, Handler> m_handlers;
};

} // namespace vexo::lib3d::node
