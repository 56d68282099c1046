// The social sharing front: share events and callbacks handed back on the main thread.
#include "sources/Game/Services/SocialManager.h"

#include <utility>

#include "platform/win32/kernel.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SocialApi.h"
#include "vexo/animate/scheduler.h"

// Turns a share request into an analytics event, a back end call and, once the back end answers, a
// second event followed by a scheduled callback. The three share methods take the same path and
// differ in their events and back end operation. Their wrappers capture the manager itself, so it
// must outlive every answer still to come. The thread id taken at construction decides how an
// answer travels back.
SocialManager::SocialManager() : SocialManager(std::make_unique<SocialApi>()) {}

SocialManager::SocialManager(std::unique_ptr<SocialApi> api)
    : m_api(std::move(api)), m_mainThread(GetCurrentThreadId())
{
}

std::unique_ptr<SocialApi> SocialManager::ReplaceApi(std::unique_ptr<SocialApi> api)
{
    // After the swap the parameter holds the former back end, so ownership passes to the caller;
    // dropping the result destroys it.
    m_api.swap(api);
    return api;
}

bool SocialManager::Shares() const
{
    return m_api && m_api->Shares();
}

SocialManager::SocialManager(std::unique_ptr<SocialApi> api, Analytics& analytics, Profile& profile)
    : SocialManager(std::move(api))
{
    // A delegating constructor cannot initialize members itself, so both pointers are set here,
    // after the target constructor has left them null.
    m_analytics = &analytics;
    m_profile = &profile;
}

// Defined here because destroying the unique_ptr needs the complete SocialApi, which the header
// only forward declares.
SocialManager::~SocialManager() = default;

void SocialManager::SendEmail(const std::string& subject, const std::string& text, Callback confirmed,
                              Callback cancelled)
{
    // The phrases carry line breaks as the two characters backslash and n.
    const std::string body = ReplaceAll(text, "\\n", "\n");
    Callback onConfirmed = Wrap(&Analytics::OnEmailConfirmed, std::move(confirmed));
    Callback onCancelled = Wrap(&Analytics::OnEmailCancelled, std::move(cancelled));
    // Sent before the back end is called: the base back end confirms inside ShareEmail, and its
    // confirmed event would otherwise come first.
    GetAnalytics().OnEmailInitiated();
    m_api->ShareEmail(subject, body, std::move(onConfirmed), std::move(onCancelled));
}

void SocialManager::PostFacebook(const std::string& text, const std::string& link, Callback confirmed,
                                 Callback cancelled)
{
    Callback onConfirmed = Wrap(&Analytics::OnFacebookConfirmed, std::move(confirmed));
    Callback onCancelled = Wrap(&Analytics::OnFacebookCanceled, std::move(cancelled));
    GetAnalytics().OnFacebookInitiated();
    m_api->ShareFacebook(text, link, std::move(onConfirmed), std::move(onCancelled));
}

void SocialManager::PostTwitter(const std::string& text, const std::string& link, Callback confirmed,
                                Callback cancelled)
{
    Callback onConfirmed = Wrap(&Analytics::OnTwitterConfirmed, std::move(confirmed));
    Callback onCancelled = Wrap(&Analytics::OnTwitterCanceled, std::move(cancelled));
    GetAnalytics().OnTwitterInitiated();
    m_api->ShareTwitter(text, link, std::move(onConfirmed), std::move(onCancelled));
}

void SocialManager::OpenRatePage()
{
    Profile& profile = GetProfile();
    profile.SetLastRatePromptProgress(profile.levels.CountCompleted());
    m_api->DoOpenRatePage();
}

std::string SocialManager::ReplaceAll(std::string text, const std::string& what, const std::string& with)
{
    // An empty sequence would be found at every place without end.
    if (what.empty())
        return text;
    // Resuming behind the inserted text keeps a replacement that contains the sought text from
    // being replaced again: "aa" with "a" turned into "aa" becomes "aaa", the search resumes at 2,
    // and the result is "aaaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

SocialManager::Callback SocialManager::Wrap(void (Analytics::*event)(), Callback callback) const
{
    // Without a callback there is no wrapper, so that outcome sends no analytics event either.
    if (!callback)
        return {};
    return [this, event, callback = std::move(callback)] {
        // Holds its own copies of the event and callback, so a posted task does not depend on the
        // wrapper, which the back end may drop right after calling it.
        auto sendThenPost = [this, event, callback] {
            (GetAnalytics().*event)();
            vexo::animate::Scheduler::Instance().Post(callback, 0.0f);
        };
        if (GetCurrentThreadId() == m_mainThread)
            sendThenPost();
        else
            vexo::animate::Scheduler::Instance().Post(std::move(sendThenPost), 0.0f);
    };
}

Analytics& SocialManager::GetAnalytics() const
{
    return m_analytics ? *m_analytics : Analytics::Instance();
}

Profile& SocialManager::GetProfile() const
{
    return m_profile ? *m_profile : Profile::Instance();
}
