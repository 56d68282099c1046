#include "sources/Web/NetworkAccessManager.h"

#include <functional>
#include <utility>

#include "vexo/animate/scheduler.h"
#include "vexo/gluck.h"

namespace web {

NetworkAccessManager::NetworkAccessManager() = default;

NetworkAccessManager::~NetworkAccessManager() = default;

void NetworkAccessManager::setNetApi(std::shared_ptr<NetApi> netApi)
{
    // The old back end is released after the new one is in place, so that a
    // back end whose destructor waits for its threads never sees itself current.
    std::shared_ptr<NetApi> previous = std::exchange(m_netApi, std::move(netApi));
    previous.reset();
}

void NetworkAccessManager::get(const std::string& url, NetApi::SuccessCallback success, NetApi::FailureCallback failure)
{
    const std::shared_ptr<NetApi>& netApi = m_netApi;
    VEXO_ASSERT_AT(netApi.get(), "sources/Web/NetworkAccessManager");
    // The wrappers run on the request's thread (or inside `get`): they only
    // post, so the caller's callbacks run on the main thread at the next pump.
    NetApi::SuccessCallback onSuccess = [success = std::move(success)](const std::string& body) {
        if (success)
            vexo::animate::Scheduler::Instance().Post(std::bind(success, body), 0.0f);
    };
    NetApi::FailureCallback onFailure = [failure = std::move(failure)] {
        if (failure)
            vexo::animate::Scheduler::Instance().Post(failure, 0.0f);
    };
    netApi->get(url, std::move(onSuccess), std::move(onFailure));
}

} // namespace web
