// HTTP requests through the game's front and libcurl back end, against a
// server on 127.0.0.1.
//
// BM_GetUntilCallback: a 16 KiB GET from `get` until its success callback has
// run on the main thread (which pumps the scheduler as fast as it can).
// "x_reference" against the same transfer made with plain libcurl on the
// calling thread, timed alternately in the same run (goal: at most 1.5);
// "x_plain_on_thread" against that transfer on a fresh thread of its own,
// which shows what the thread per request costs by itself.
//
// BM_TimeInGet: the time the caller spends inside `get` (the transfer goes on
// afterwards and is waited for outside the timing). "x_reference" against
// starting a bare std::thread, timed alternately in the same run (goal: at
// most 3).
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

using Seconds = std::chrono::duration<double>;

// Both benchmarks time the operation and its reference alternately, one of
// each per iteration, so that both meet the same load on the machine.
void Report(benchmark::State& state, Seconds measured, Seconds reference)
{
    const double iterations = static_cast<double>(state.iterations());
    state.counters["reference_us"] = reference.count() / iterations * 1e6;
    state.counters["x_reference"] = measured.count() / reference.count();
}

void BM_GetUntilCallback(benchmark::State& state)
{
    Setup setup;
    Seconds measured{};
    Seconds reference{};
    Seconds onThread{};
    for (auto _ : state) {
        auto before = Clock::now();
        const bool plain = PlainTransfer(setup.url);
        reference += Clock::now() - before;
        // What a thread per request costs by itself: the plain transfer on a
        // fresh thread, joined.
        before = Clock::now();
        std::thread([&] { PlainTransfer(setup.url); }).join();
        onThread += Clock::now() - before;
        before = Clock::now();
        const bool ours = GetAndWait(setup.url);
        const Seconds took = Clock::now() - before;
        measured += took;
        state.SetIterationTime(took.count());
        if (!plain || !ours) {
            state.SkipWithError("a transfer failed");
            break;
        }
    }
    Report(state, measured, reference);
    state.counters["x_plain_on_thread"] = measured.count() / onThread.count();
}
BENCHMARK(BM_GetUntilCallback)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_TimeInGet(benchmark::State& state)
{
    Setup setup;
    Seconds measured{};
    Seconds reference{};
    auto& scheduler = vexo::animate::Scheduler::Instance();
    for (auto _ : state) {
        auto before = Clock::now();
        std::thread thread([] {});
        reference += Clock::now() - before;
        thread.join();
        bool done = false;
        before = Clock::now();
        web::NetworkAccessManager::Instance().get(
            setup.url, [&](const std::string&) { done = true; }, [&] { done = true; });
        const Seconds took = Clock::now() - before;
        measured += took;
        state.SetIterationTime(took.count());
        // The transfer and the reaping of its thread are not timed.
        while (!done) {
            scheduler.Run(0.0f);
            std::this_thread::yield();
        }
    }
    Report(state, measured, reference);
}
BENCHMARK(BM_TimeInGet)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
