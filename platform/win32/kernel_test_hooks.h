#pragma once
// Test hooks of the kernel layer: make the high-resolution counter
// unavailable (or its frequency zero) to exercise the fallbacks of callers,
// or make it a virtual counter that moves only when the test advances it.
namespace platform::kernel_test {
void SetPerformanceCounterAvailable(bool available);
void SetPerformanceFrequencyAvailable(bool available);
// While on, the counter reads start plus every advance since (nanosecond
// ticks, the frequency stays 1e9); off returns to the real clock.
void SetVirtualCounter(bool on, long long start = 0);
// Moves the virtual counter by that many seconds (rounded to ticks).
void AdvanceVirtualCounter(double seconds);
} // namespace platform::kernel_test
