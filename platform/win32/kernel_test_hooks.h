#pragma once
// Test hooks of the kernel layer: make the high-resolution counter
// unavailable (or its frequency zero) to exercise the fallbacks of callers.
namespace platform::kernel_test {
void SetPerformanceCounterAvailable(bool available);
void SetPerformanceFrequencyAvailable(bool available);
} // namespace platform::kernel_test
