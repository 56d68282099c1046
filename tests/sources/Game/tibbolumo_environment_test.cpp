// The game's environment: language codes of locale identifiers, the
// language of the user's locale settings, and the widescreen test.
#include "sources/Game/TibboLumoEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The low ten bits of an identifier name the language and the bits above them the region, yet the
// low bits alone don't settle the code: 0x0416 gives "br" but 0x0816 "pt", and 0x500A gives "es"
// while 0x540A, with the same low bits, gives "en".
TEST(TibboLumoEnvironment, LocaleIdentifiersGiveTheGamesLanguageCodes)
{
    const struct {
        std::uint32_t id;
        const char* code;
    } cases[] = {
        {0x0416, "br"}, {0x0816, "pt"}, {0x0C0A, "es"}, {0x500A, "es"}, {0x0809, "en"}, {0x0409, "en"},
        {0x0404, "cn"}, {0x1004, "cn"}, {0x1407, "de"}, {0x140C, "fr"}, {0x0810, "it"}, {0x0411, "ja"},
        {0x0812, "ko"}, {0x0419, "ru"}, {0x0000, "en"}, {0x0819, "en"}, {0x540A, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TibboLumoEnvironment::LanguageOf(c.id), c.code) << std::hex << c.id;
}

TEST(TibboLumoEnvironment, TheLanguageComesFromTheUsersLocaleSettings)
{
    // An empty LC_ALL counts as unset, so LANG decides; a filled one wins, so "C" gives "en"
    // despite fr_FR.
    const struct {
        const char* all;
        const char* lang;
        const char* code;
    } cases[] = {
        {"pt_BR.UTF-8", "", "br"}, {"pt_PT", "", "pt"}, {"", "de_AT.UTF-8", "de"},
        {"", "en_GB", "en"},       {"C", "fr_FR", "en"}, {"", "", "en"},
    };
    ::unsetenv("LC_MESSAGES");
    // LC_MESSAGES must stay unset here, since it ranks above LANG and could decide the rows with
    // an empty LC_ALL.
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LANG", c.lang, 1);
        // Built anew after both variables are set, so no row sees an earlier row's language.
        TibboLumoEnvironment environment;
        EXPECT_EQ(environment.GetLanguage(), c.code) << c.all << " / " << c.lang;
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
}

TEST(TibboLumoEnvironment, DesktopsNearerTo16By9AreWide)
{
    EXPECT_TRUE(TibboLumoEnvironment::IsWideScreen(1920, 1080));
    EXPECT_TRUE(TibboLumoEnvironment::IsWideScreen(1366, 768));
    // 1.6 lies about 0.18 from 16:9 and 0.27 from 4:3.
    EXPECT_TRUE(TibboLumoEnvironment::IsWideScreen(1680, 1050));
    EXPECT_FALSE(TibboLumoEnvironment::IsWideScreen(1024, 768));
    EXPECT_FALSE(TibboLumoEnvironment::IsWideScreen(1280, 1024));
    EXPECT_FALSE(TibboLumoEnvironment::IsWideScreen(1440, 930)); // just on the 4:3 side
    // 14:9 lies as far from 4:3 as from 16:9 in 32-bit floats: a tie is wide.
    const float ratio = 1400.0f / 900.0f;
    // Stops the test if the distances differ, as the next check would then no longer exercise a
    // tie.
    ASSERT_EQ(std::fabs(1.7777778f - ratio), std::fabs(1.3333334f - ratio));
    EXPECT_TRUE(TibboLumoEnvironment::IsWideScreen(1400, 900));
}

} // namespace
