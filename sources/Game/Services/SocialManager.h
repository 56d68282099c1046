#pragma once
// The social sharing front: shares a text by e-mail, on Facebook or on
// Twitter and opens the rate page through a replaceable back end, sends the
// analytics events of each share and hands the caller's callbacks back on
// the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vexo/singleton.h"

class Analytics;
class Profile;
class SocialApi;

class SocialManager : public vexo::Singleton<SocialManager> {
public:
    using Callback = std::function<void()>;

    // With the base back end, which shares nowhere and confirms at once. The
    // thread that creates the manager is its main thread.
    SocialManager();
    // With another back end (real services).
    explicit SocialManager(std::unique_ptr<SocialApi> api);
    // Over analytics and a profile of the caller's own (tests); the others
    // use the process-wide ones. Both must outlive every share under way.
    SocialManager(std::unique_ptr<SocialApi> api, Analytics& analytics, Profile& profile);
    ~SocialManager() override;

    // Main thread. Each share sends its "initiated" event and calls the back
    // end with wrapped callbacks (an empty callback stays empty). A wrapper
    // sends its "confirmed" or "cancelled" event and then posts the caller's
    // callback to the scheduler; called off the main thread, it posts the
    // event (analytics are main-thread only), which then posts the callback.
    // Either way the callback runs on the main thread, after the event.
    //
    // The e-mail text has each backslash-n turned into a newline first.
    void SendEmail(const std::string& subject, const std::string& text, Callback confirmed, Callback cancelled);
    void PostFacebook(const std::string& text, const std::string& link, Callback confirmed, Callback cancelled);
    void PostTwitter(const std::string& text, const std::string& link, Callback confirmed, Callback cancelled);
    // Puts another back end in place (real services, or a test's recorder)
    // and hands the previous one back. Shares under way keep the callbacks
    // they were given.
    std::unique_ptr<SocialApi> ReplaceApi(std::unique_ptr<SocialApi> api);
    // Whether the back end's shares reach anyone (SocialApi::Shares).
    bool Shares() const;
    // Records the number of completed levels as the profile's last rate
    // prompt progress (not saved here), then opens the rate page.
    void OpenRatePage();

    // Every occurrence of `what` replaced by `with`, searching on after each
    // inserted replacement; an empty `what` leaves the text as it is.
    static std::string ReplaceAll(std::string text, const std::string& what, const std::string& with);

private:
    Callback Wrap(void (Analytics::*event)(), Callback callback) const;
    Analytics& GetAnalytics() const;
    Profile& GetProfile() const;

    std::unique_ptr<SocialApi> m_api;
    std::uint32_t m_mainThread;
    Analytics* m_analytics = nullptr; // null: the process-wide one
    Profile* m_profile = nullptr;     // null: the process-wide one
};
