#pragma once
// How every benchmark program of bench/ runs its Google Benchmarks: as
// Google Benchmark's own main does, except that
// - a benchmark that reports an error (State::SkipWithError) makes the
//   program end with status 1, after every benchmark has run: a broken
//   benchmark fails its smoke run instead of printing a line nobody reads;
// - in a smoke run (VEXO_BENCH_SMOKE=1, bench/support/smoke.h) every
//   benchmark runs for the least time Google Benchmark allows (one
//   iteration, or the iterations the benchmark fixes itself), unless the
//   command line sets --benchmark_min_time.
// The shared main (bench_main.cpp) is this alone; a program with a main of
// its own (one that also runs as a child process of itself, say) calls it
// for its benchmarks.
namespace bench_support {

// The benchmarks the command line picks; the program's exit status.
int RunBenchmarks(int argc, char** argv);

} // namespace bench_support
