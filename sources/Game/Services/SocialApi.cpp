// The base social back end: shares nowhere, confirms at once.
#include "sources/Game/Services/SocialApi.h"

// Each share operation runs its overridable action and then calls the confirmed callback before
// returning, on the caller's thread, so a back end whose action finishes synchronously need
// override only the Do method.
SocialApi::~SocialApi() = default;

void SocialApi::ShareEmail(const std::string& subject, const std::string& text, Callback confirmed, Callback)
{
    DoShareEmail(subject, text);
    // Calling an empty std::function throws std::bad_function_call, so an absent callback is
    // skipped.
    if (confirmed)
        confirmed();
}

void SocialApi::DoShareEmail(const std::string&, const std::string&) {}

void SocialApi::ShareTwitter(const std::string& text, const std::string& link, Callback confirmed, Callback)
{
    DoShareTwitter(text, link);
    if (confirmed)
        confirmed();
}

void SocialApi::DoShareTwitter(const std::string&, const std::string&) {}

void SocialApi::ShareFacebook(const std::string& text, const std::string& link, Callback confirmed, Callback)
{
    DoShareFacebook(text, link);
    if (confirmed)
        confirmed();
}

void SocialApi::DoShareFacebook(const std::string&, const std::string&) {}

void SocialApi::DoOpenRatePage() {}

bool SocialApi::Shares() const
{
    return false;
}
