#pragma once
// The part of web::CurlNetApi that its request threads share with it: the list
// of running requests with its lock, the abort flag and the transfer settings.
// Each started request holds it, so a thread that outlives the back end still
// finds what it uses.
#include <atomic>
#include <memory>
#include <vector>

#include "sources/Web/CurlNetApi.h"
#include "vexo/threads/lock.h"

namespace web {

class CurlRequests : public std::enable_shared_from_this<CurlRequests> {
public:
    explicit CurlRequests(const CurlNetApi::Settings& settings);
    ~CurlRequests();

    const CurlNetApi::Settings settings;
    // Set when the back end is destroyed: transfers stop at their next
    // progress call and nothing more is reported.
    std::atomic<bool> aborting{false};

    // Main thread. Takes ownership of `request`, starts it and lists it; false
    // (and the request deleted unless the list already owns it) otherwise.
    bool Start(AsynchronousRequest* request);
    // Main thread, without waiting. Joins and deletes the requests whose
    // threads have ended, keeping the order of the others.
    void Reap();
    std::size_t Count() const;
    // Main thread, once, by the back end's destructor: see ~CurlNetApi.
    void Abort();

    // Request thread, once the transfer is over: reports the result (a body,
    // or failure when `body` is null) unless aborting, sets the finished flag
    // and has the main thread reap the request at its next pump. May delete
    // `request` (an orphaned request frees itself).
    void OnRequestFinished(AsynchronousRequest& request, const std::string* body);

private:
    // Has the main thread reap at its next pump.
    void PostReap();

    mutable vexo::threads::Mutex m_requestsLock;
    std::vector<std::unique_ptr<AsynchronousRequest>> m_requests;
};

} // namespace web
