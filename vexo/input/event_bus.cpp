#include "vexo/input/event_bus.h"

#include <vector>

#include "vexo/gluck.h"
#include "vexo/service_trace.h"

namespace vexo::input {

namespace {

// Buses are made once and live for the whole run, so the record of them
// outlives any one event-bus service: a bus first used under one application
// object is still delivered under the next.
std::vector<EventBusBase*>& Buses()
{
    static auto* buses = new std::vector<EventBusBase*>;
    return *buses;
}

bool g_listCreated = false;

} // namespace

threads::Mutex& Manager::GetListLock()
{
    static auto* lock = new threads::Mutex;
    return *lock;
}

EventBusBase::EventBusBase()
{
    threads::ScopedLock lock(Manager::GetListLock());
    Buses().push_back(this);
}

Manager::Creator::Creator()
{
    threads::ScopedLock lock(GetListLock());
    if (g_listCreated)
        throw Gluck("vexo::input::Manager::Creator::Creator", "event bus list already exist");
    g_listCreated = true;
    TraceService("vexo::input::Manager::Creator", true);
}

Manager::Creator::~Creator()
{
    threads::ScopedLock lock(GetListLock());
    g_listCreated = false;
    TraceService("vexo::input::Manager::Creator", false);
}

void Manager::Dispatch()
{
    std::vector<EventBusBase*> buses;
    {
        threads::ScopedLock lock(GetListLock());
        buses = Buses();
    }
    for (EventBusBase* bus : buses)
        bus->Deliver();
}

template class EventBus<GenericEvent>;
template class EventBus<TouchEvent>;

} // namespace vexo::input
