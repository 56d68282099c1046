// The main of every Google Benchmark program in bench/ that has none of its
// own (bench/support/benchmark_runner.h). It is linked from a library of its
// own, so that the linker takes it only where no other main is.
#include "bench/support/benchmark_runner.h"

int main(int argc, char** argv)
{
    return bench_support::RunBenchmarks(argc, argv);
}
