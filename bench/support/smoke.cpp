/*
 * Reads the smoke switch anew from the environment on every call and picks a loop's rounds or
 * seconds by it.
 */
#include "bench/support/smoke.h"

#include <cstdlib>
#include <cstring>

namespace bench_support {

bool SmokeRun()
{
    const char* value = std::getenv("VEXO_BENCH_SMOKE");
    return value && std::strcmp(value, "1") == 0;
}

int Rounds(int rounds, int smoke)
{
    return SmokeRun() ? smoke : rounds;
}

double TimingSeconds(double seconds)
{
    return SmokeRun() ? 0.0 : seconds;
}

} // namespace bench_support
