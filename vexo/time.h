#pragma once
#include <cstdint>

namespace vexo {

// The high-resolution counter, or the millisecond tick count when there is none.
std::uint64_t GetTicks();
// Seconds per tick of GetTicks (0.001 when the counter has no frequency).
double GetSecondsPerTick();

} // namespace vexo
