#include "sources/Web/AsynchronousRequest.h"

#include <curl/curl.h>

#include <curlpp/Easy.hpp>
#include <curlpp/Infos.hpp>
#include <curlpp/Options.hpp>
#include <curlpp/cURLpp.hpp>
#include <mutex>
#include <utility>

#include "sources/Web/private/AsynchronousRequestPrivates.h"
#include "sources/Web/private/CurlRequests.h"
#include "vexo/gluck.h"

namespace web {

namespace {

using TimeoutMs = curlpp::OptionTrait<long, CURLOPT_TIMEOUT_MS>;
using ConnectTimeoutMs = curlpp::OptionTrait<long, CURLOPT_CONNECTTIMEOUT_MS>;
using Protocols = curlpp::OptionTrait<std::string, CURLOPT_PROTOCOLS_STR>;

std::function<void()> g_afterTransferHook;

int g_initialisations = 0;
std::thread::id g_initialisationThread;

// libcurl's progress function: a non-zero answer aborts the transfer.
int AbortWhenAsked(void* aborting, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(aborting)->load() ? 1 : 0;
}

} // namespace

bool InitialiseCurl()
{
    // libcurl's global initialisation is not thread-safe: it runs once, on
    // the main thread that creates the first back end, and is never undone
    // (request threads may outlive everything else).
    static const bool initialised = [] {
        ++g_initialisations;
        g_initialisationThread = std::this_thread::get_id();
        try {
            curlpp::initialize(CURL_GLOBAL_ALL);
            return true;
        } catch (...) {
            return false;
        }
    }();
    return initialised;
}

int GetCurlInitialisationCount()
{
    return g_initialisations;
}

std::thread::id GetCurlInitialisationThread()
{
    return g_initialisationThread;
}

void SetAfterTransferHookForTests(std::function<void()> hook)
{
    g_afterTransferHook = std::move(hook);
}

std::size_t AsynchronousRequestPrivates::Write(char* data, std::size_t size, std::size_t count)
{
    const std::size_t bytes = size * count;
    if (bytes > CurlNetApi::kMaxBodySize - response.size())
        return 0; // anything but `bytes` (never 0 here) fails the transfer
    response.append(data, bytes);
    return bytes;
}

bool AsynchronousRequestPrivates::Perform(const CurlNetApi::Settings& settings, const std::atomic<bool>& aborting)
{
    curlpp::Easy easy;
    easy.setOpt(curlpp::options::Url(url));
    easy.setOpt(curlpp::options::WriteFunction(
        [this](char* data, std::size_t size, std::size_t count) { return Write(data, size, count); }));
    // Signals are process-wide: with several transfers on threads libcurl
    // must not install handlers of its own.
    easy.setOpt(curlpp::options::NoSignal(true));
    easy.setOpt(ConnectTimeoutMs(static_cast<long>(settings.connectTimeout.count())));
    easy.setOpt(TimeoutMs(static_cast<long>(settings.totalTimeout.count())));
    easy.setOpt(Protocols("http,https"));
    easy.setOpt(curlpp::options::FollowLocation(false));
    easy.setOpt(curlpp::options::SslVerifyPeer(true));
    easy.setOpt(curlpp::options::SslVerifyHost(2L));
    if (!settings.caFile.empty())
        easy.setOpt(curlpp::options::CaInfo(settings.caFile));
    CURL* handle = easy.getHandle();
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &AbortWhenAsked);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &aborting);
    easy.perform();
    const long status = curlpp::infos::ResponseCode::get(easy);
    return status >= 200 && status <= 299;
}

AsynchronousRequest::AsynchronousRequest(const std::string& url)
    : m_privates(std::make_unique<AsynchronousRequestPrivates>(url))
{}

AsynchronousRequest::~AsynchronousRequest() = default;

const std::string& AsynchronousRequest::GetUrl() const
{
    return m_privates->url;
}

void AsynchronousRequest::SetNetApi(std::shared_ptr<CurlRequests> netApi)
{
    m_netApi = std::move(netApi);
}

bool AsynchronousRequest::Start()
{
    const std::shared_ptr<CurlRequests>& netApi = m_netApi;
    VEXO_ASSERT_AT(netApi, "sources/Web/AsynchronousRequest");
    return vexo::threads::Thread::Start();
}

void AsynchronousRequest::Run()
{
    // Keeps the list alive until this thread has returned, even when the
    // request deletes itself in OnRequestFinished.
    const std::shared_ptr<CurlRequests> netApi = m_netApi;
    bool success = false;
    try {
        success = m_privates->Perform(netApi->settings, netApi->aborting);
    } catch (...) {
        // curlpp's transport errors, memory running out: all are a failure.
        success = false;
    }
    try {
        if (g_afterTransferHook)
            g_afterTransferHook();
    } catch (...) {}
    netApi->OnRequestFinished(*this, success ? &m_privates->response : nullptr);
}

} // namespace web
