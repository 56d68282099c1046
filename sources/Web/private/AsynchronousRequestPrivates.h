#pragma once
// The transfer of one web::AsynchronousRequest.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

#include "sources/Web/CurlNetApi.h"

namespace web {

class AsynchronousRequestPrivates {
public:
    explicit AsynchronousRequestPrivates(const std::string& url) : url(url) {}

    // Performs the GET on the calling thread. True when a 2xx answer came
    // with at most CurlNetApi::kMaxBodySize bytes (then in `response`); false
    // for any transport failure, other status, oversized body or abort.
    // Throws what libcurl or curlpp throw.
    bool Perform(const CurlNetApi::Settings& settings, const std::atomic<bool>& aborting);

    // libcurl's body callback: appends size x count bytes to `response` and
    // returns that count, or refuses (0) past the size limit, which fails the
    // transfer.
    std::size_t Write(char* data, std::size_t size, std::size_t count);

    const std::string url;
    std::string response;
};

// Main thread: initialises libcurl for the whole process, once; later calls
// do nothing. False when libcurl could not be initialised.
bool InitialiseCurl();

// What the tests check of the initialisation: how often it ran, and on which
// thread (no thread before it ran).
int GetCurlInitialisationCount();
std::thread::id GetCurlInitialisationThread();

// Tests only: called by every request thread after its transfer, before it
// reports (set it while no request runs; an empty function removes it).
void SetAfterTransferHookForTests(std::function<void()> hook);

} // namespace web
