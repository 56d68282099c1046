// The remote settings answer: any bytes as the body of the answer to the
// latest request. Whatever it holds, the store link taken is the one the
// answer offers when that link is fit to share, and none otherwise; the rate
// numbers are at least 1.
//
// The link's rule is stated here on its own, in characters rather than the
// bytes the reader walks, so that a fault in the reader's rule shows: a link
// fit to share is a web address ("http://" or "https://" in any case, then
// at least one character) of at most 512 characters, none of them a control
// character (U+0000..U+001F, U+007F, U+0080..U+009F). The link offered is
// "social" > "store_link" of a JSON document (comments allowed) whose root
// and "social" are objects and whose "store_link" is a string.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/PlatformSpecific.h"

namespace {

// The characters of UTF-8 text; none when it is no valid UTF-8 (a byte that
// starts no character, a missing continuation, an overlong form, a
// surrogate, a character beyond U+10FFFF).
std::optional<std::u32string> Characters(const std::string& text)
{
    std::u32string characters;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t character = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            character = lead;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            character = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            character = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            character = lead & 0x07;
            least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            character = character << 6 | (next & 0x3F);
        }
        if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
            return std::nullopt;
        characters.push_back(character);
        i += length;
    }
    return characters;
}

bool IsControl(char32_t character)
{
    return character <= 0x1F || (character >= 0x7F && character <= 0x9F);
}

// The scheme's characters, ASCII letters in either case.
bool HasScheme(const std::u32string& characters, const std::u32string& scheme)
{
    if (characters.size() <= scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char32_t c = characters[i];
        if (c >= U'A' && c <= U'Z')
            c = c - U'A' + U'a';
        if (c != scheme[i])
            return false;
    }
    return true;
}

bool FitToShare(const std::string& link)
{
    const std::optional<std::u32string> characters = Characters(link);
    if (!characters || characters->size() > 512)
        return false;
    if (!HasScheme(*characters, U"http://") && !HasScheme(*characters, U"https://"))
        return false;
    for (const char32_t character : *characters)
        if (IsControl(character))
            return false;
    return true;
}

std::optional<std::string> OfferedLink(const std::string& body)
{
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false, true);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    const auto social = document.find("social");
    if (social == document.end() || !social->is_object())
        return std::nullopt;
    const auto link = social->find("store_link");
    if (link == social->end() || !link->is_string())
        return std::nullopt;
    return link->get<std::string>();
}

// The text with its bytes outside printable ASCII written as \xNN.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
    }
    return shown;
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

    // An empty link offered restores the platform's (empty here); a link
    // refused leaves the fresh profile's, none.
    const std::optional<std::string> offered = OfferedLink(body);
    const std::string expected = offered && FitToShare(*offered) ? *offered : std::string();
    if (profile.GetStoreLink() != expected) {
        std::fprintf(stderr, "store link taken: \"%s\"; fit to share: \"%s\"\n", Shown(profile.GetStoreLink()).c_str(),
                     Shown(expected).c_str());
        std::abort();
    }
    if (profile.GetRateNagFirstLevel() < 1 || profile.GetRateNagLevelInterval() < 1)
        std::abort();
    for (const auto& [name, settings] : profile.GetAdSettings())
        if (profile.FindAdSettings(name) != settings)
            std::abort();
    return 0;
}
