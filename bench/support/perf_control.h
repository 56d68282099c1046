#pragma once
// A window for a sampling profiler: with BENCH_PERF_CONTROL naming the
// control FIFO of `perf record --control fifo:<fifo> -D -1`, a benchmark
// switches sampling on for the part it times and off again after, so that a
// profile holds that part only (not the start-up, loading or warm-up).
#include <cstdio>
#include <cstdlib>

namespace bench_support {

class PerfWindow {
public:
    PerfWindow()
    {
        if (const char* path = std::getenv("BENCH_PERF_CONTROL"); path && *path)
            m_control = std::fopen(path, "w");
        send("enable\n");
    }
    ~PerfWindow()
    {
        send("disable\n");
        if (m_control)
            std::fclose(m_control);
    }
    PerfWindow(const PerfWindow&) = delete;
    PerfWindow& operator=(const PerfWindow&) = delete;

private:
    void send(const char* command)
    {
        if (!m_control)
            return;
        std::fputs(command, m_control);
        std::fflush(m_control);
    }

    std::FILE* m_control = nullptr;
};

} // namespace bench_support
