/*
 * Issues slot ids from one atomic counter, starting at 1.
 */
#include "vexo/yacsi/signal.h"

#include <atomic>

namespace yacsi::detail {

SlotId NextSlotId()
{
    static std::atomic<SlotId> next{1};
    return next.fetch_add(1);
}

} // namespace yacsi::detail
