#include "sources/Web/CurlNetApi.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "sources/Web/AsynchronousRequest.h"
#include "sources/Web/private/AsynchronousRequestPrivates.h"
#include "sources/Web/private/CurlRequests.h"
#include "vexo/animate/scheduler.h"
#include "vexo/threads/thread.h"

namespace web {

namespace {

// Only the web's own schemes reach libcurl, which would also read local files
// or talk to mail, file-sharing and directory servers.
bool IsWebUrl(const std::string& url)
{
    const auto hasScheme = [&](std::string_view scheme) {
        if (url.size() <= scheme.size())
            return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
                return false;
        return true;
    };
    return hasScheme("http://") || hasScheme("https://");
}

} // namespace

CurlNetApi::CurlNetApi() : CurlNetApi(Settings{}) {}

CurlNetApi::CurlNetApi(const Settings& settings)
    : m_settings(settings), m_requests(std::make_shared<CurlRequests>(settings))
{
    InitialiseCurl();
}

CurlNetApi::~CurlNetApi()
{
    m_requests->Abort();
}

void CurlNetApi::get(const std::string& url, SuccessCallback success, FailureCallback failure)
{
    m_requests->Reap();
    if (!IsWebUrl(url) || !InitialiseCurl()) {
        if (failure)
            failure();
        return;
    }
    auto request = std::make_unique<AsynchronousRequest>(url);
    // An empty function connected to a signal would throw when emitted.
    if (success)
        request->successSignal.Connect(std::move(success));
    if (failure)
        request->failureSignal.Connect(std::move(failure));
    StartRequest(request.release());
}

bool CurlNetApi::StartRequest(AsynchronousRequest* request)
{
    return m_requests->Start(request);
}

std::size_t CurlNetApi::GetRequestCount() const
{
    return m_requests->Count();
}

CurlRequests::CurlRequests(const CurlNetApi::Settings& settings) : settings(settings) {}

CurlRequests::~CurlRequests() = default;

bool CurlRequests::Start(AsynchronousRequest* request)
{
    vexo::threads::ScopedLock lock(m_requestsLock);
    // A request is started once; one the list owns stays with it, untouched.
    for (const auto& listed : m_requests)
        if (listed.get() == request)
            return false;
    std::unique_ptr<AsynchronousRequest> owned(request);
    owned->SetNetApi(shared_from_this());
    // Held from here until the request is listed: a thread that finishes at
    // once reports under this lock, so the list always knows its request.
    if (!owned->Start())
        return false;
    m_requests.push_back(std::move(owned));
    return true;
}

void CurlRequests::Reap()
{
    std::vector<std::unique_ptr<AsynchronousRequest>> ended;
    bool ending = false;
    {
        vexo::threads::ScopedLock lock(m_requestsLock);
        for (auto& request : m_requests) {
            if (!request->IsStopRequested())
                continue;
            // The finished flag is the thread's last act on the list, but the
            // thread may not have returned yet: the main thread never waits
            // for it, and looks again at the next pump.
            if (request->Join(0))
                ended.push_back(std::move(request));
            else
                ending = true;
        }
        std::erase(m_requests, nullptr);
    }
    if (ending)
        PostReap();
}

void CurlRequests::PostReap()
{
    try {
        std::weak_ptr<CurlRequests> self = weak_from_this();
        vexo::animate::Scheduler::Instance().Post(
            [self] {
                if (auto requests = self.lock())
                    requests->Reap();
            },
            0.0f);
    } catch (...) {
        // Left for the next get or the back end's destructor.
    }
}

std::size_t CurlRequests::Count() const
{
    vexo::threads::ScopedLock lock(m_requestsLock);
    return m_requests.size();
}

void CurlRequests::Abort()
{
    {
        // Under the lock: a report in progress ends first, and none follows.
        vexo::threads::ScopedLock lock(m_requestsLock);
        aborting.store(true);
    }
    // libcurl calls the progress function at least once a second, so an
    // aborted transfer ends well within the wait.
    const auto deadline = std::chrono::steady_clock::now() + CurlNetApi::kAbortWait;
    for (;;) {
        std::vector<std::unique_ptr<AsynchronousRequest>> ended;
        bool running = false;
        {
            vexo::threads::ScopedLock lock(m_requestsLock);
            for (auto& request : m_requests) {
                if (request->IsStopRequested() && request->Join(0))
                    ended.push_back(std::move(request));
                else
                    running = true;
            }
            std::erase(m_requests, nullptr);
        }
        if (!running || std::chrono::steady_clock::now() >= deadline)
            break;
        vexo::threads::Sleep(5);
    }
    std::vector<std::unique_ptr<AsynchronousRequest>> finished;
    {
        vexo::threads::ScopedLock lock(m_requestsLock);
        for (auto& request : m_requests) {
            if (request->IsStopRequested()) {
                // Past its last act on the list: its thread returns at once.
                finished.push_back(std::move(request));
            } else {
                // Still running (stuck where libcurl does not call back): its
                // thread goes on detached and deletes the request itself.
                request->m_orphaned = true;
                request.release();
            }
        }
        m_requests.clear();
    }
    for (const auto& request : finished)
        request->Join();
}

void CurlRequests::OnRequestFinished(AsynchronousRequest& request, const std::string* body)
{
    bool orphaned = false;
    {
        vexo::threads::ScopedLock lock(m_requestsLock);
        if (!aborting.load()) {
            try {
                if (body)
                    request.successSignal.Emit(*body);
                else
                    request.failureSignal.Emit();
            } catch (...) {
                // A slot that throws (memory running out while posting) loses
                // its result; the thread still ends cleanly.
            }
        }
        request.RequestStop();
        orphaned = request.m_orphaned;
    }
    if (orphaned) {
        delete &request;
        return;
    }
    PostReap();
}

} // namespace web
