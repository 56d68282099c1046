// The controller registry's map and id counter.
#include "sources/Game/Level/ControllerProvider.h"

#include <map>

namespace {
// Maps each type id to the controller registered last under it. The map is made on first use, so a
// controller constructed during static initialisation already finds it.
std::map<std::int32_t, void*>& Entries()
{
    static std::map<std::int32_t, void*> entries;
    return entries;
}
std::int32_t g_nextId = 0;
} // namespace

std::int32_t ControllerProvider::NextTypeId()
{
    return g_nextId++;
}

void ControllerProvider::Register(std::int32_t id, void* controller)
{
    Entries()[id] = controller;
}

void ControllerProvider::Unregister(std::int32_t id, void* controller)
{
    auto it = Entries().find(id);
    // If a newer controller has replaced this one, the older one's destructor must leave the newer
    // entry in place.
    if (it != Entries().end() && it->second == controller)
        Entries().erase(it);
}

void* ControllerProvider::Find(std::int32_t id)
{
    auto it = Entries().find(id);
    return it == Entries().end() ? nullptr : it->second;
}
