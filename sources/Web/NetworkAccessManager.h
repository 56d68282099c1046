#pragma once
// The game's front for HTTP requests: results reach the caller on the main thread.
#include <memory>
#include <string>

#include "sources/Web/NetApi.h"
#include "vexo/singleton.h"

namespace web {

class NetworkAccessManager : public vexo::Singleton<NetworkAccessManager> {
public:
    NetworkAccessManager();
    ~NetworkAccessManager() override;

    // Makes `netApi` the current back end and releases the previous one (an
    // empty owner leaves none). Releasing the last owner of a web::CurlNetApi
    // aborts its running requests, which then report nothing.
    void setNetApi(std::shared_ptr<NetApi> netApi);
    const std::shared_ptr<NetApi>& getNetApi() const { return m_netApi; }

    // Fetches `url` through the back end. The callback that applies is posted
    // to vexo::animate::Scheduler with delay 0, so it runs on the main thread
    // at the start of the next pump after the transfer ended, in the order the
    // results arrived; an empty callback means nothing is called. Returns at
    // once and says nothing of whether the request could start. Without a
    // back end, fails the assertion "netApi.get()" (vexo::Gluck).
    void get(const std::string& url, NetApi::SuccessCallback success, NetApi::FailureCallback failure = {});

private:
    std::shared_ptr<NetApi> m_netApi;
};

} // namespace web
