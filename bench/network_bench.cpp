// HTTP requests through the game's front and libcurl back end, against a
// server on 127.0.0.1.
//
// BM_GetUntilCallback: a 16 KiB GET from `get` until its success callback has
// run on the main thread (which pumps the scheduler as fast as it can).
// "x_reference" against the same transfer made with plain libcurl on the
// calling thread, measured in the same run (goal: at most 1.5).
//
// BM_TimeInGet: the time the caller spends inside `get` (the transfer goes on
// afterwards and is waited for outside the timing). "x_reference" against
// starting a bare std::thread, measured in the same run (goal: at most 3).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "sources/Web/CurlNetApi.h"
#include "sources/Web/NetworkAccessManager.h"
#include "tests/support/http_test_server.h"
#include "vexo/animate/scheduler.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBodySize = 16 * 1024;

struct Setup {
    Setup()
    {
        server.Route("/doc", vexo_test::Answer(std::string(kBodySize, 'x')));
        url = server.Url("/doc");
        web::NetworkAccessManager::Instance().setNetApi(std::make_shared<web::CurlNetApi>());
    }
    ~Setup() { web::NetworkAccessManager::Instance().setNetApi(nullptr); }

    vexo_test::HttpTestServer server;
    std::string url;
};

// One request through the front; pumps until a callback ran. False on failure.
bool GetAndWait(const std::string& url)
{
    bool done = false;
    bool ok = false;
    web::NetworkAccessManager::Instance().get(
        url,
        [&](const std::string& body) {
            done = true;
            ok = body.size() == kBodySize;
        },
        [&] { done = true; });
    auto& scheduler = vexo::animate::Scheduler::Instance();
    while (!done) {
        scheduler.Run(0.0f);
        std::this_thread::yield();
    }
    return ok;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The reference: the same GET with a fresh libcurl handle on this thread.
bool PlainTransfer(const std::string& url)
{
    CURL* handle = curl_easy_init();
    std::string body;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const bool ok = curl_easy_perform(handle) == CURLE_OK && body.size() == kBodySize;
    curl_easy_cleanup(handle);
    return ok;
}

// Seconds per call of `f`, over about half a second.
template <class F>
double SecondsPer(F f)
{
    f();
    long long calls = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        f();
        ++calls;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.5);
    return elapsed.count() / static_cast<double>(calls);
}

void BM_GetUntilCallback(benchmark::State& state)
{
    Setup setup;
    const double reference = SecondsPer([&] { PlainTransfer(setup.url); });
    for (auto _ : state) {
        if (!GetAndWait(setup.url)) {
            state.SkipWithError("the request failed");
            break;
        }
    }
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetUntilCallback)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Seconds spent starting a bare thread (joined outside the timing).
double ThreadStartSeconds()
{
    std::chrono::duration<double> total{};
    long long starts = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(500)) {
        const auto before = Clock::now();
        std::thread thread([] {});
        total += Clock::now() - before;
        thread.join();
        ++starts;
    }
    return total.count() / static_cast<double>(starts);
}

void BM_TimeInGet(benchmark::State& state)
{
    Setup setup;
    const double reference = ThreadStartSeconds();
    auto& scheduler = vexo::animate::Scheduler::Instance();
    for (auto _ : state) {
        bool done = false;
        const auto before = Clock::now();
        web::NetworkAccessManager::Instance().get(
            setup.url, [&](const std::string&) { done = true; }, [&] { done = true; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - before).count());
        while (!done) {
            scheduler.Run(0.0f);
            std::this_thread::yield();
        }
    }
    state.counters["reference_us"] = reference * 1e6;
    state.counters["x_reference"] =
        benchmark::Counter(reference, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TimeInGet)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
