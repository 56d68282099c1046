// The user's locale identifier from the POSIX locale settings.
#include "platform/win32/kernel.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One row of a language's table. The same code appears under several languages with different
// identifiers (CH is 0x0807 in German, 0x100C in French), so a territory means something only
// within its language.
struct Territory {
    const char* name; // ISO 3166 code
    // The low 10 bits hold the language and the bits above them the variant: 0x0C07 is variant 3
    // of language 0x07.
    LCID lcid;
};

// Joins a language code to its default identifier and its territory table.
struct Language {
    const char* name;             // ISO 639 code
    LCID primary;                 // without a territory, or with one the table lacks
    // Never null: the search reads the first row unchecked, so a language without variants points
    // to kNone.
    const Territory* territories; // ended by a null name
};

// Equal to the primary identifier of "en", so an unknown language and plain "en" give the same
// result.
constexpr LCID kEnglishUnitedStates = 0x0409;

// Only the end marker, so any territory falls through to the primary identifier: "ja_XX" gives
// 0x0411.
constexpr Territory kNone[] = {{nullptr, 0}};
// Codes must be upper case, as the lookup converts the territory before comparing. The null row
// has to stay last, because it is what stops the search.
constexpr Territory kEnglish[] = {{"US", 0x0409}, {"GB", 0x0809}, {"AU", 0x0C09}, {"CA", 0x1009},
                                  {"NZ", 0x1409}, {"IE", 0x1809}, {"ZA", 0x1C09}, {"JM", 0x2009},
                                  {"BZ", 0x2809}, {"TT", 0x2C09}, {"ZW", 0x3009}, {"PH", 0x3409},
                                  {"IN", 0x4009}, {"MY", 0x4409}, {"SG", 0x4809}, {nullptr, 0}};
constexpr Territory kGerman[] = {{"DE", 0x0407}, {"CH", 0x0807}, {"AT", 0x0C07},
                                 {"LU", 0x1007}, {"LI", 0x1407}, {nullptr, 0}};
constexpr Territory kFrench[] = {{"FR", 0x040C}, {"BE", 0x080C}, {"CA", 0x0C0C}, {"CH", 0x100C},
                                 {"LU", 0x140C}, {"MC", 0x180C}, {nullptr, 0}};
// The ES row repeats the primary identifier of "es", 0x0C0A, so "es" and "es_ES" agree.
constexpr Territory kSpanish[] = {
    {"ES", 0x0C0A}, {"MX", 0x080A}, {"GT", 0x100A}, {"CR", 0x140A}, {"PA", 0x180A}, {"DO", 0x1C0A}, {"VE", 0x200A},
    {"CO", 0x240A}, {"PE", 0x280A}, {"AR", 0x2C0A}, {"EC", 0x300A}, {"CL", 0x340A}, {"UY", 0x380A}, {"PY", 0x3C0A},
    {"BO", 0x400A}, {"SV", 0x440A}, {"HN", 0x480A}, {"NI", 0x4C0A}, {"PR", 0x500A}, {"US", 0x540A}, {nullptr, 0}};
constexpr Territory kItalian[] = {{"IT", 0x0410}, {"CH", 0x0810}, {nullptr, 0}};
constexpr Territory kKorean[] = {{"KR", 0x0412}, {nullptr, 0}};
constexpr Territory kPortuguese[] = {{"BR", 0x0416}, {"PT", 0x0816}, {nullptr, 0}};
// The first row is not the default: "zh" alone gives 0x0804, the CN value, while "zh_TW" gives
// 0x0404.
constexpr Territory kChinese[] = {{"TW", 0x0404}, {"CN", 0x0804}, {"HK", 0x0C04},
                                  {"SG", 0x1004}, {"MO", 0x1404}, {nullptr, 0}};
constexpr Territory kDutch[] = {{"NL", 0x0413}, {"BE", 0x0813}, {nullptr, 0}};
constexpr Territory kSwedish[] = {{"SE", 0x041D}, {"FI", 0x081D}, {nullptr, 0}};
constexpr Territory kRussian[] = {{"RU", 0x0419}, {"MD", 0x0819}, {nullptr, 0}};
constexpr Territory kArabic[] = {{"SA", 0x0401}, {"IQ", 0x0801}, {"EG", 0x0C01}, {"LY", 0x1001}, {"DZ", 0x1401},
                                 {"MA", 0x1801}, {"TN", 0x1C01}, {"OM", 0x2001}, {"YE", 0x2401}, {"SY", 0x2801},
                                 {"JO", 0x2C01}, {"LB", 0x3001}, {"KW", 0x3401}, {"AE", 0x3801}, {"BH", 0x3C01},
                                 {"QA", 0x4001}, {nullptr, 0}};

// Languages with the identifier of their primary territory (sorting and
// script variants are not told apart).
constexpr Language kLanguages[] = {
    {"ar", 0x0401, kArabic},  {"bg", 0x0402, kNone},    {"ca", 0x0403, kNone},   {"zh", 0x0804, kChinese},
    {"cs", 0x0405, kNone},    {"da", 0x0406, kNone},    {"de", 0x0407, kGerman}, {"el", 0x0408, kNone},
    {"en", 0x0409, kEnglish}, {"es", 0x0C0A, kSpanish}, {"fi", 0x040B, kNone},   {"fr", 0x040C, kFrench},
    {"he", 0x040D, kNone},    {"hu", 0x040E, kNone},    {"is", 0x040F, kNone},   {"it", 0x0410, kItalian},
    {"ja", 0x0411, kNone},    {"ko", 0x0412, kKorean},  {"nl", 0x0413, kDutch},  {"nb", 0x0414, kNone},
    {"no", 0x0414, kNone},    {"nn", 0x0814, kNone},    {"pl", 0x0415, kNone},   {"pt", 0x0416, kPortuguese},
    {"ro", 0x0418, kNone},    {"ru", 0x0419, kRussian}, {"hr", 0x041A, kNone},   {"sk", 0x041B, kNone},
    {"sq", 0x041C, kNone},    {"sv", 0x041D, kSwedish}, {"th", 0x041E, kNone},   {"tr", 0x041F, kNone},
    {"id", 0x0421, kNone},    {"uk", 0x0422, kNone},    {"be", 0x0423, kNone},   {"sl", 0x0424, kNone},
    {"et", 0x0425, kNone},    {"lv", 0x0426, kNone},    {"lt", 0x0427, kNone},   {"fa", 0x0429, kNone},
    {"vi", 0x042A, kNone},    {"eu", 0x042D, kNone},    {"ms", 0x043E, kNone},   {"hi", 0x0439, kNone},
};

// The first of the settings that is set and not empty, as POSIX reads them.
std::string LocaleSetting()
{
    // The order is the precedence: a filled LC_ALL hides the other two.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, so LC_ALL="" lets LC_MESSAGES decide.
        if (value && *value)
            return value;
    }
    return std::string();
}

} // namespace

// Reads the environment anew on each call and keeps nothing, so a changed setting shows up in the
// next call. "de_AT.UTF-8@euro" is cut to "de_AT", split into "de" and "AT", and found as 0x0C07.
LCID GetUserDefaultLCID()
{
    // language[_territory][.codeset][@modifier]
    const std::string setting = LocaleSetting();
    // Whichever of the two marks comes first ends the name, which also handles a modifier without
    // a codeset. With neither, end is npos and substr keeps the whole setting.
    const std::size_t end = setting.find_first_of(".@");
    const std::string name = setting.substr(0, end);
    const std::size_t underscore = name.find('_');
    std::string language = name.substr(0, underscore);
    // Without an underscore the territory must be set empty explicitly: npos + 1 wraps to 0 and
    // would copy the language instead.
    std::string territory = underscore == std::string::npos ? std::string() : name.substr(underscore + 1);
    // The case is evened out to match the tables, so "DE_at" finds the same row as "de_AT". The
    // unsigned char cast is needed because tolower and toupper are undefined for negative values
    // other than EOF.
    for (char& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : territory)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Language& entry : kLanguages) {
        if (language != entry.name)
            continue;
        // An empty territory matches no row, so "de" ends at the primary identifier just as
        // "de_XX" does.
        for (const Territory* t = entry.territories; t->name; ++t)
            if (territory == t->name)
                return t->lcid;
        return entry.primary;
    }
    // "C", "POSIX", nothing set, or a language the table does not know.
    return kEnglishUnitedStates;
}
