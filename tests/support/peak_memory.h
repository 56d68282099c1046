#pragma once
// The process's peak resident memory so far, for tests that check a hostile
// size costs no allocation of its own size.
#include <sys/resource.h>

namespace vexo_test {

// Bytes (getrusage's ru_maxrss, which Linux counts in KiB).
inline long PeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

} // namespace vexo_test
