/*
 * Reads the Win32 performance counter and its period; a difference of two GetTicks values times
 * GetSecondsPerTick gives seconds, 0.001 suiting the millisecond fallback.
 */
#include "vexo/time.h"

#include "platform/win32/kernel.h"

namespace vexo {

std::uint64_t GetTicks()
{
    LARGE_INTEGER count;
    if (QueryPerformanceCounter(&count))
        return static_cast<std::uint64_t>(count.QuadPart);
    return GetTickCount();
}

double GetSecondsPerTick()
{
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
        return 0.001;
    return 1.0 / static_cast<double>(frequency.QuadPart);
}

} // namespace vexo
