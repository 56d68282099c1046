#pragma once
// The replaceable back end of social sharing. The base class shares nowhere:
// its actions do nothing and every share is confirmed at once.
//
// A back end for a real service overrides the actions, or the share
// operations when its answer comes later, and then calls the confirmed or
// the cancelled callback it received, on any thread. The callbacks may be
// empty (nothing is to be called then).
#include <functional>
#include <string>

class SocialApi {
public:
    using Callback = std::function<void()>;

    // Virtual: the social front owns its back end as a SocialApi.
    virtual ~SocialApi();

    // Calls DoShareEmail, then `confirmed`.
    virtual void ShareEmail(const std::string& subject, const std::string& text, Callback confirmed,
                            Callback cancelled);
    virtual void DoShareEmail(const std::string& subject, const std::string& text);
    // Calls DoShareTwitter, then `confirmed`.
    virtual void ShareTwitter(const std::string& text, const std::string& link, Callback confirmed,
                              Callback cancelled);
    virtual void DoShareTwitter(const std::string& text, const std::string& link);
    // Calls DoShareFacebook, then `confirmed`.
    virtual void ShareFacebook(const std::string& text, const std::string& link, Callback confirmed,
                               Callback cancelled);
    virtual void DoShareFacebook(const std::string& text, const std::string& link);
    // Opens the page where the player rates the game.
    virtual void DoOpenRatePage();
    // Whether a share reaches anyone: false for this base, which shares
    // nowhere (the player is told so); a back end for a real service says
    // true.
    virtual bool Shares() const;
};
