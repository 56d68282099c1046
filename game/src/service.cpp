// The service base and the process-wide type-id counter.
#include "game/src/service.h"

namespace game {

ServiceBase::~ServiceBase() = default;

int NextServiceTypeId()
{
    // Main thread only, like every service lookup.
    static int next = 0;
    return next++;
}

} // namespace game
