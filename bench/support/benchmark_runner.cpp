#include "bench/support/benchmark_runner.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/smoke.h"

namespace {

// The reporter of the chosen format, counting the runs that reported an error.
template <class Base>
class ErrorCounting : public Base {
public:
    using Base::Base;
    void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override
    {
        for (const benchmark::BenchmarkReporter::Run& run : runs)
            if (run.error_occurred)
                ++errors;
        Base::ReportRuns(runs);
    }
    int errors = 0;
};

// The value of a --benchmark_NAME=VALUE argument ("" when not given).
std::string Flag(const std::vector<char*>& args, const char* name)
{
    const std::string prefix = std::string("--benchmark_") + name + "=";
    std::string value;
    for (const char* arg : args)
        if (std::strncmp(arg, prefix.c_str(), prefix.size()) == 0)
            value = arg + prefix.size();
    return value;
}

} // namespace

namespace bench_support {

int RunBenchmarks(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string smokeTime = "--benchmark_min_time=0.000001";
    if (bench_support::SmokeRun() && Flag(args, "min_time").empty())
        args.insert(args.begin() + 1, smokeTime.data());
    const std::string format = Flag(args, "format");
    const std::string colour = Flag(args, "color");
    const std::string tabular = Flag(args, "counters_tabular");
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    int errors = 0;
    if (format == "json") {
        ErrorCounting<benchmark::JSONReporter> reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        errors = reporter.errors;
    } else if (format == "csv") {
        // Google Benchmark marks its CSV reporter as going away; it still works.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        ErrorCounting<benchmark::CSVReporter> reporter;
#pragma GCC diagnostic pop
        benchmark::RunSpecifiedBenchmarks(&reporter);
        errors = reporter.errors;
    } else {
        // As Google Benchmark's own: coloured on a terminal unless told.
        const bool coloured = colour.empty() || colour == "auto" ? isatty(STDOUT_FILENO) != 0
                                                                 : colour == "true" || colour == "yes" || colour == "1";
        const bool table = tabular == "true" || tabular == "yes" || tabular == "1";
        int options = benchmark::ConsoleReporter::OO_None;
        if (coloured)
            options |= benchmark::ConsoleReporter::OO_Color;
        if (table)
            options |= benchmark::ConsoleReporter::OO_Tabular;
        ErrorCounting<benchmark::ConsoleReporter> reporter(
            static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
        benchmark::RunSpecifiedBenchmarks(&reporter);
        errors = reporter.errors;
    }
    benchmark::Shutdown();
    return errors > 0 ? 1 : 0;
}

} // namespace bench_support
