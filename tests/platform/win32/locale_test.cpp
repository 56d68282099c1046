// GetUserDefaultLCID: the locale settings of the environment to the Windows
// locale identifier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/kernel.h"

namespace {

// Sets the three settings for one case and puts the old values back.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* messages, const char* lang)
    {
        Set("LC_ALL", all);
        Set("LC_MESSAGES", messages);
        Set("LANG", lang);
    }
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct LocaleCase {
    const char* all;
    const char* messages;
    const char* lang;
    LCID expected;
};

TEST(Locale, SettingsGiveTheLocaleIdentifier)
{
    const LocaleCase cases[] = {
        {nullptr, nullptr, "pt_BR.UTF-8", 0x0416},
        {nullptr, nullptr, "pt_PT.UTF-8", 0x0816},
        {nullptr, nullptr, "en_GB.UTF-8", 0x0809},
        {nullptr, nullptr, "en_US.UTF-8", 0x0409},
        {nullptr, nullptr, "de_AT.UTF-8@euro", 0x0C07},
        {nullptr, nullptr, "es_MX", 0x080A},
        {nullptr, nullptr, "zh_TW.UTF-8", 0x0404},
        {nullptr, nullptr, "ja_JP.eucJP", 0x0411},
        {nullptr, nullptr, "ru_RU.KOI8-R", 0x0419},
        // A territory the table does not know: the language's primary one.
        {nullptr, nullptr, "de_XX.UTF-8", 0x0407},
        {nullptr, nullptr, "pt_AO", 0x0416},
        {nullptr, nullptr, "fr", 0x040C},
        // "C", "POSIX", an unknown language, nothing at all: English (US).
        {nullptr, nullptr, "C", 0x0409},
        {nullptr, nullptr, "C.UTF-8", 0x0409},
        {nullptr, nullptr, "POSIX", 0x0409},
        {nullptr, nullptr, "xx_YY", 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
        // The first that is set wins; an empty setting counts as not set.
        {"it_IT.UTF-8", "ko_KR.UTF-8", "pt_BR.UTF-8", 0x0410},
        {nullptr, "ko_KR.UTF-8", "pt_BR.UTF-8", 0x0412},
        {"", "", "fr_CA.UTF-8", 0x0C0C},
        {"C", nullptr, "pt_BR.UTF-8", 0x0409},
    };
    for (const LocaleCase& c : cases) {
        LocaleEnvironment environment(c.all, c.messages, c.lang);
        EXPECT_EQ(GetUserDefaultLCID(), c.expected)
            << "LC_ALL=" << (c.all ? c.all : "(unset)") << " LC_MESSAGES=" << (c.messages ? c.messages : "(unset)")
            << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
}

} // namespace
