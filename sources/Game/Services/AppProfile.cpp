// The application profile: the remote settings request and the reading of its JSON answer.
#include "sources/Game/Services/AppProfile.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "sources/Game/Services/PlatformSpecific.h"
#include "sources/Web/NetworkAccessManager.h"

namespace {

using Json = nlohmann::json;

// Requests sent by this process; only the answer to the latest one counts.
std::int32_t remoteProfileRequest = 0;

// A store link is put into the texts the player shares: only a web address
// of a sane length with nothing that could break a line or a mail header.
constexpr std::size_t kMaxStoreLinkCharacters = 512;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size())
            return false;
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The text is valid UTF-8 (the JSON reader refuses anything else): counts
// code points, and refuses the C0 controls, DEL and the C1 controls
// (U+0080..U+009F, encoded C2 80..C2 9F).
bool IsAcceptableStoreLink(const std::string& link)
{
    const bool web = (StartsWithNoCase(link, "http://") && link.size() > 7) ||
                     (StartsWithNoCase(link, "https://") && link.size() > 8);
    if (!web)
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
    return characters <= kMaxStoreLinkCharacters;
}

// A member of the wrong type, or a required one missing.
struct Refused {};

const Json::object_t& Object(const Json& value)
{
    if (!value.is_object())
        throw Refused();
    return value.get_ref<const Json::object_t&>();
}

const Json* Find(const Json::object_t& object, const char* name)
{
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &found->second;
}

// Integers are 64-bit (or unsigned 64-bit) in the document and keep their
// low 32 bits; a real is refused even when it has no fraction.
std::int32_t Int32(const Json& value)
{
    if (value.is_number_unsigned())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::uint64_t>()));
    if (value.is_number_integer())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.get<std::int64_t>()));
    throw Refused();
}

// Integer or real; a value beyond the float range (a converted double
// outside it would be undefined) becomes the largest float of its sign.
float Float(const Json& value)
{
    if (!value.is_number())
        throw Refused();
    const double number = value.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(number, -kMax, kMax));
}

bool Bool(const Json& value)
{
    if (!value.is_boolean())
        throw Refused();
    return value.get<bool>();
}

const std::string& String(const Json& value)
{
    if (!value.is_string())
        throw Refused();
    return value.get_ref<const std::string&>();
}

// The finish window counts levels against these: 0 or less would offer the
// rate page after every level.
std::int32_t AtLeastOne(std::int32_t value)
{
    return std::max<std::int32_t>(value, 1);
}

} // namespace

// Takes the document's members into the profile as it reads them, so that
// an error leaves what was read before it.
class AppProfile::Reader {
public:
    explicit Reader(AppProfile& profile) : m_profile(profile) {}

    void Read(const Json& document)
    {
        const Json::object_t& root = Object(document);
        if (const Json* social = Find(root, "social"))
            ReadSocial(Object(*social));
        if (const Json* ads = Find(root, "ads"))
            for (const auto& [name, provider] : Object(*ads))
                if (provider.is_object())
                    m_profile.m_adSettings[name] = ReadProvider(provider.get_ref<const Json::object_t&>());
    }

private:
    void ReadSocial(const Json::object_t& social)
    {
        const Json* link = Find(social, "store_link");
        if (!link)
            throw Refused();
        const std::string& text = String(*link);
        if (text.empty() || IsAcceptableStoreLink(text))
            m_profile.m_storeLink = text;
        if (const Json* first = Find(social, "rate_nag_first_level"))
            m_profile.m_rateNagFirstLevel = AtLeastOne(Int32(*first));
        if (const Json* interval = Find(social, "rate_nag_level_interval"))
            m_profile.m_rateNagLevelInterval = AtLeastOne(Int32(*interval));
    }

    static AdSettings ReadProvider(const Json::object_t& provider)
    {
        AdSettings settings;
        if (const Json* value = Find(provider, "show_cooldown"))
            settings.showCooldown = Float(*value);
        if (const Json* value = Find(provider, "first_ad_level"))
            settings.firstAdLevel = Int32(*value);
        if (const Json* value = Find(provider, "priority"))
            settings.priority = Int32(*value);
        if (const Json* value = Find(provider, "consider_memory_intensive"))
            settings.considerMemoryIntensive = Bool(*value);
        if (const Json* value = Find(provider, "mutes_music"))
            settings.mutesMusic = Bool(*value);
        return settings;
    }

    AppProfile& m_profile;
};

AppProfile::AppProfile() = default;
AppProfile::~AppProfile() = default;

void AppProfile::RequestRemoteProfile()
{
    // Unsigned so that the count wraps instead of overflowing.
    remoteProfileRequest = static_cast<std::int32_t>(static_cast<std::uint32_t>(remoteProfileRequest) + 1u);
    const std::int32_t request = remoteProfileRequest;
    web::NetworkAccessManager::Instance().get(
        PlatformSpecific::Instance().GetWebConfUrl(),
        [this, request](const std::string& body) { OnRemoteProfile(body, request); }, {});
}

void AppProfile::OnRemoteProfile(const std::string& body, std::int32_t request)
{
    if (request != remoteProfileRequest)
        return;
    try {
        const Json document = Json::parse(body, nullptr, true, true);
        Reader(*this).Read(document);
    } catch (const Refused&) {
        // A member missing or of the wrong type: what was read before stays.
    } catch (const std::exception&) {
        // Not JSON, or a number beyond the reader's range: nothing changes.
    }
}

std::string AppProfile::GetStoreLink() const
{
    return m_storeLink.empty() ? PlatformSpecific::Instance().GetStoreLinkUrl() : m_storeLink;
}

std::optional<AdSettings> AppProfile::FindAdSettings(const std::string& name) const
{
    const auto found = m_adSettings.find(name);
    if (found == m_adSettings.end())
        return std::nullopt;
    return found->second;
}

std::int32_t AppProfile::GetRemoteProfileRequest()
{
    return remoteProfileRequest;
}
