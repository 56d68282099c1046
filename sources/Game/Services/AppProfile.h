#pragma once
// The application profile: the settings that a small JSON document fetched
// at start-up may change without a new build (the store link of the share
// texts, when the rate prompt is offered, per advertising provider how its
// advertisements behave). Memory only: each start begins with the defaults.
//
// The document, every member optional unless said otherwise (comments are
// allowed; other members are ignored):
//     { "social": { "store_link": "https://...",     // required in "social"
//                   "rate_nag_first_level": 10, "rate_nag_level_interval": 10 },
//       "ads": { "<provider>": { "show_cooldown": 1.5, "first_ad_level": 5,
//                                "priority": 0, "consider_memory_intensive": false,
//                                "mutes_music": true } } }
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "vexo/singleton.h"

// One advertising provider's settings; the defaults hold for every key the
// document leaves out.
struct AdSettings {
    float showCooldown = 1.5f;
    std::int32_t firstAdLevel = 5;
    std::int32_t priority = 0;
    bool considerMemoryIntensive = false;
    bool mutesMusic = true;

    bool operator==(const AdSettings&) const = default;
};

class AppProfile : public vexo::Singleton<AppProfile> {
public:
    // Public so that tests and tools can hold one of their own; the game
    // uses Instance().
    AppProfile();
    ~AppProfile() override;

    // Sends the request for the document at the platform settings' address
    // (main thread). Only the answer to the latest request of the process
    // counts; a failed transfer changes nothing.
    void RequestRemoteProfile();

    // The answer to request number `request` (main thread). A stale answer
    // or one that does not parse changes nothing. The members are read in
    // order ("social", then "ads" by provider name) and taken as they are
    // read; the first error (a root that is no object, a missing
    // "store_link", a member of the wrong JSON type) ends the reading, so
    // what was taken before it stays and the provider being read gets no
    // entry. Integers keep their low 32 bits; the two rate numbers are at
    // least 1. A "store_link" is taken only when it is an http or https
    // address of at most 512 characters without control characters (else
    // it is passed over and reading goes on); "" restores the fallback.
    void OnRemoteProfile(const std::string& body, std::int32_t request);

    // The remote store link, else the platform settings' one.
    std::string GetStoreLink() const;
    std::int32_t GetRateNagFirstLevel() const { return m_rateNagFirstLevel; }
    std::int32_t GetRateNagLevelInterval() const { return m_rateNagLevelInterval; }
    // The provider's settings (exact, case-sensitive name), or none.
    std::optional<AdSettings> FindAdSettings(const std::string& name) const;
    // Every provider's settings in name order.
    const std::map<std::string, AdSettings>& GetAdSettings() const { return m_adSettings; }

    // The number of requests the process has sent (0 before the first); an
    // answer counts only for the latest.
    static std::int32_t GetRemoteProfileRequest();

private:
    class Reader;

    std::string m_storeLink;
    std::int32_t m_rateNagFirstLevel = 10;
    std::int32_t m_rateNagLevelInterval = 10;
    std::map<std::string, AdSettings> m_adSettings;
};
