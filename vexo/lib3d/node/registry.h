#pragma once
// The node-type registry: type names (as scene files write them) mapped to
// factories that make a node of that type under a parent.
//
// A node class enters it through a Creator<T> (registers in its
// constructor, unregisters in its destructor); the scene service
// (vexo::lib3d::Creator) holds one for every engine node type, and other
// subsystems and the game hold their own. One factory per name: a second
// registration replaces the first. The registry exists from the first
// registration to the removal of the last entry. Main thread only.
#include <functional>
#include <string>

#include "vexo/atom.h"
#include "vexo/creator.h"
#include "vexo/service_trace.h"

namespace vexo::lib3d::node {

class Node;

// Makes a node named name under parent (null: a parentless node). A node made
// with a parent is already the parent's last child when the factory returns.
using NodeFactory = std::function<Node*(const Atom& name, Node* parent)>;

void RegisterCreator(const Atom& type, NodeFactory factory);
// Removes the entry when it exists; the last removal deletes the registry.
void UnregisterCreator(const Atom& type);
// A new node of the registered type, or null (nothing made) for a name that
// is not registered. An exception of the node's constructor passes through.
Node* CreateByName(Node* parent, const Atom& type, const Atom& name);
// Whether the registry exists (for diagnostics and tests).
bool HasRegistry();

// Registers the node class T under T::class_type_name() while it lives; its
// factory is the constructor T(name, parent).
template <class T>
class Creator : public virtual vexo::Creator {
public:
    Creator()
    {
        RegisterCreator(T::class_type_name(), &Create);
        TraceService(TraceName().c_str(), true);
    }
    ~Creator() override
    {
        UnregisterCreator(T::class_type_name());
        TraceService(TraceName().c_str(), false);
    }

    static Node* Create(const Atom& name, Node* parent) { return new T(name, parent); }

private:
    static std::string TraceName() { return "vexo::lib3d::node::Creator<" + T::class_type_name().GetName() + ">"; }
};

} // namespace vexo::lib3d::node
