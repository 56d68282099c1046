/*
 * Keeps a map from type atoms to node factories behind one raw pointer: registering allocates it
 * on demand, erasing the last entry frees it, and creation looks a factory up and runs a copy of
 * it.
 */
#include "vexo/lib3d/node/registry.h"

#include <map>

namespace vexo::lib3d::node {

namespace {

using Registry = std::map<Atom, NodeFactory>; // by atom id
Registry* g_registry = nullptr;

} // namespace

void RegisterCreator(const Atom& type, NodeFactory factory)
{
    if (!g_registry)
        g_registry = new Registry;
    (*g_registry)[type] = std::move(factory);
}

void UnregisterCreator(const Atom& type)
{
    if (!g_registry)
        return;
    g_registry->erase(type);
    if (g_registry->empty()) {
        delete g_registry;
        g_registry = nullptr;
    }
}

Node* CreateByName(Node* parent, const Atom& type, const Atom& name)
{
    if (!g_registry)
        return nullptr;
    auto it = g_registry->find(type);
    // An empty std::function counts as unregistered, because calling it would throw
    // std::bad_function_call.
    if (it == g_registry->end() || !it->second)
        return nullptr;
    const NodeFactory factory = it->second; // a factory may change the registry
    return factory(name, parent);
}

bool HasRegistry()
{
    return g_registry != nullptr;
}

} // namespace vexo::lib3d::node
