#pragma once
// One HTTP GET on a thread of its own.
#include <memory>
#include <string>

#include "vexo/threads/thread.h"
#include "vexo/yacsi/signal.h"

namespace web {

class AsynchronousRequestPrivates;
class CurlRequests;

// Created with a URL, its signals connected, then started by
// web::CurlNetApi::StartRequest. Exactly one signal is emitted, on the
// request's thread, unless the back end aborted the request first; the thread
// lets no exception out. The thread's stop flag is the finished flag: set once
// the result has been reported.
class AsynchronousRequest : public vexo::threads::Thread {
public:
    explicit AsynchronousRequest(const std::string& url);
    ~AsynchronousRequest() override;

    const std::string& GetUrl() const;

    // Sets the back end's shared list of running requests (done by StartRequest).
    void SetNetApi(std::shared_ptr<CurlRequests> netApi);

    // Starts the thread; false when it cannot be created. Without a back end
    // fails the assertion "netApi" (vexo::Gluck) before any thread exists.
    bool Start();

    yacsi::Signal<const std::string&> successSignal;
    yacsi::Signal<> failureSignal;

protected:
    void Run() override;

private:
    friend class CurlRequests;

    std::unique_ptr<AsynchronousRequestPrivates> m_privates;
    std::shared_ptr<CurlRequests> m_netApi;
    // Set under the list's lock by a back end that stopped waiting for this
    // request: its thread then deletes the request itself.
    bool m_orphaned = false;
};

} // namespace web
