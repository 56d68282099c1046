// The remote settings answer: any bytes as the body of the answer to the
// latest request. Whatever it holds, the store link taken is empty or a web
// address of at most 512 characters without control characters, and the
// rate numbers are at least 1.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>

#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/PlatformSpecific.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

bool LinkObeysTheRules(const std::string& link)
{
    if (link.empty())
        return true;
    if (!(StartsWith(link, "http://") && link.size() > 7) && !(StartsWith(link, "https://") && link.size() > 8))
        return false;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < link.size(); ++i) {
        const auto byte = static_cast<unsigned char>(link[i]);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        if (byte == 0xC2 && i + 1 < link.size() && static_cast<unsigned char>(link[i + 1]) < 0xA0)
            return false;
        if ((byte & 0xC0) != 0x80)
            ++characters;
    }
    return characters <= 512;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No platform store link: the link seen is the answer's own.
    static const bool platform = (PlatformSpecific::Instance().LoadText(""), true);
    (void)platform;

    const std::string body(reinterpret_cast<const char*>(data), size);
    AppProfile profile;
    profile.OnRemoteProfile(body, AppProfile::GetRemoteProfileRequest());
    // Twice: a second answer reads over the first one's settings.
    profile.OnRemoteProfile(body, AppProfile::GetRemoteProfileRequest());

    if (!LinkObeysTheRules(profile.GetStoreLink()))
        std::abort();
    if (profile.GetRateNagFirstLevel() < 1 || profile.GetRateNagLevelInterval() < 1)
        std::abort();
    for (const auto& [name, settings] : profile.GetAdSettings())
        if (profile.FindAdSettings(name) != settings)
            std::abort();
    return 0;
}
