#pragma once
// Framework services: objects that screen code fetches by their interface
// from the run-time root (the screen switcher, the text service, the delayed
// actions).
//
// Each service interface I derives from Service<I>, which gives it a type id.
// Ids come from one process-wide counter starting at 0: the first
// registration or lookup of an interface takes the next id, which then stays
// fixed for the run. Ids therefore follow first use, not declaration order.
namespace game {

class ServiceBase {
public:
    virtual ~ServiceBase();
};

// The next type id of the process-wide counter.
int NextServiceTypeId();

template <class T>
class Service : public ServiceBase {
public:
    // The interface's id, drawn from the counter on the first call.
    static int GetTypeId()
    {
        static const int id = NextServiceTypeId();
        return id;
    }
};

} // namespace game
