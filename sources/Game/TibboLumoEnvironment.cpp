// The game's environment: language table and widescreen test.
#include "sources/Game/TibboLumoEnvironment.h"

#include <cmath>
#include <initializer_list>

#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

namespace {

struct LanguageRow {
    const char* code;
    // The list only refers to its numbers. They last as long as the table because each row is
    // brace-initialised in place; a copy of a temporary row would dangle.
    std::initializer_list<std::uint32_t> ids;
};

// Identifiers of each language the game has texts for; every other
// identifier is English.
const LanguageRow kLanguages[] = {
    {"cn", {0x0404, 0x0804, 0x0C04, 0x1004}},
    {"de", {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
    {"es", {0x040A, 0x080A, 0x0C0A, 0x100A, 0x140A, 0x180A, 0x1C0A, 0x200A, 0x240A, 0x280A,
            0x2C0A, 0x300A, 0x340A, 0x380A, 0x3C0A, 0x400A, 0x440A, 0x480A, 0x4C0A, 0x500A}},
    {"fr", {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C}},
    {"it", {0x0410, 0x0810}},
    {"ja", {0x0411}},
    {"ko", {0x0412, 0x0812}},
    {"br", {0x0416}},
    {"ru", {0x0419}},
    {"pt", {0x0816}},
};

} // namespace

TibboLumoEnvironment::~TibboLumoEnvironment() = default;

std::string TibboLumoEnvironment::GetLanguage()
{
    return LanguageOf(GetUserDefaultLCID());
}

bool TibboLumoEnvironment::IsWideScreen()
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The desktop's top left corner is at 0, 0, so right and bottom are its width and height.
    return IsWideScreen(desktop.right, desktop.bottom);
}

std::string TibboLumoEnvironment::LanguageOf(std::uint32_t localeId)
{
    // Whole identifiers are compared, so 0x0416 gives "br" and 0x0816 "pt"; a regional variant
    // needs its own entry.
    for (const LanguageRow& row : kLanguages)
        for (std::uint32_t id : row.ids)
            if (id == localeId)
                return row.code;
    return "en";
}

bool TibboLumoEnvironment::IsWideScreen(int right, int bottom)
{
    const float ratio = static_cast<float>(right) / static_cast<float>(bottom);
    // The nearer ratio wins: 1920 x 1200 is 1.6, 0.18 from 16:9 and 0.27 from 4:3, so wide; 1280 x
    // 1024 is 1.25, so not.
    return std::fabs(1.7777778f - ratio) <= std::fabs(1.3333334f - ratio);
}
