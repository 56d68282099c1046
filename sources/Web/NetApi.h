#pragma once
// The replaceable HTTP back end behind web::NetworkAccessManager.
#include <functional>
#include <string>

namespace web {

// Fetches documents with plain GET requests. A back end calls the callbacks on
// any thread (a request's own thread, or the caller's inside `get`), exactly
// one of them per request; the front posts them to the main thread.
class NetApi {
public:
    using SuccessCallback = std::function<void(const std::string& body)>;
    using FailureCallback = std::function<void()>;

    // Back ends are owned through std::shared_ptr<NetApi> by the front, and
    // tests replace them: destroying one through the interface must be safe.
    virtual ~NetApi() = default;

    // Starts fetching `url` and returns at once. `success` receives the whole
    // body; `failure` may be empty, which makes a failure silent.
    virtual void get(const std::string& url, SuccessCallback success, FailureCallback failure) = 0;
};

} // namespace web
