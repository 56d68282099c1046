#pragma once
// The smoke run of a benchmark (the CTest test bench.<program>): with
// VEXO_BENCH_SMOKE=1 in the environment a benchmark only shows that its code
// runs and reports no error. The shared main (bench_main.cpp) then gives
// Google Benchmark the least time per benchmark; a benchmark's own loops
// (a reference timed over half a second, a level filled over 600 frames)
// ask SmokeRun and do the fewest rounds that reach their code.
namespace bench_support {

// True when VEXO_BENCH_SMOKE is 1.
bool SmokeRun();

// `rounds`, or `smoke` (fewer) in a smoke run.
int Rounds(int rounds, int smoke = 1);

// Seconds a timing loop runs for: `seconds`, or none beyond its first
// round in a smoke run.
double TimingSeconds(double seconds);

} // namespace bench_support
