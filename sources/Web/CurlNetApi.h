#pragma once
// The libcurl back end of web::NetApi: one thread per request.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "sources/Web/NetApi.h"

namespace web {

class AsynchronousRequest;
class CurlRequests;

class CurlNetApi : public NetApi {
public:
    // How every transfer of a back end is made. The game keeps the defaults;
    // tests shorten the time-outs and may trust a certificate of their own.
    struct Settings {
        std::chrono::milliseconds connectTimeout{10000};
        std::chrono::milliseconds totalTimeout{30000};
        // A PEM file of certificates to trust instead of the system's; empty
        // for the system's. Peer and host name are verified either way.
        std::string caFile;
    };

    // Bodies longer than this fail: the game fetches small documents only.
    static constexpr std::size_t kMaxBodySize = 65536;
    // How long destroying the back end waits for aborted requests to end.
    static constexpr std::chrono::milliseconds kAbortWait{2000};

    // Main thread only: initialises libcurl for the process on first use.
    CurlNetApi();
    explicit CurlNetApi(const Settings& settings);
    // Aborts the running requests (they report nothing) and waits for their
    // threads for at most kAbortWait; a thread still running then goes on
    // detached, keeping alive everything it uses, and frees itself.
    ~CurlNetApi() override;

    // Main thread only. http:// and https:// URLs start a request thread; any
    // other URL (or none) calls `failure` at once, without a thread. Only a
    // 2xx answer of at most kMaxBodySize bytes is a success; redirects are not
    // followed.
    void get(const std::string& url, SuccessCallback success, FailureCallback failure) override;

    // Main thread only. Takes ownership of `request` and starts it. False when
    // its thread cannot be created (the request is then deleted and reports
    // nothing), or when this back end already runs it (it is left alone).
    bool StartRequest(AsynchronousRequest* request);

    // Requests started and not yet deleted. A finished request is joined and
    // deleted by the main thread, without waiting, at the first scheduler
    // pump (or get) after its thread has returned.
    std::size_t GetRequestCount() const;

    const Settings& GetSettings() const { return m_settings; }

private:
    Settings m_settings;
    std::shared_ptr<CurlRequests> m_requests;
};

} // namespace web
