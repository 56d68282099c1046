// The balance constants and their file.
#include "sources/Game/Services/Balance.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/src/properties.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/stream.h"

namespace {

// One row per constant: the name serves both as the Property name in the file and as the word Get
// looks up.
struct KeyInfo {
    const char* name;
    std::int32_t defaultValue;
};

// Rows must stand in the order of Balance::Key, which indexes them: ZenPrice is 5, so kKeys[5]
// gives 500000. A Key added without a row still compiles and leaves a null name.
constexpr KeyInfo kKeys[Balance::KeyCount] = {
    {"ManaPerMonsterTap", 2},  {"ManaPerMonsterTapInRedZone", 1}, {"ManaPerFishTap", 5},
    {"MoneybagsScore", 50000}, {"EpicfailScore", 15000},          {"ZenPrice", 500000},
};

} // namespace

Balance& Balance::Instance()
{
    // Never deleted, so references to it stay valid even while other statics are destroyed at
    // exit.
    static Balance* instance = new Balance(vexo::filesystem::String("data/balance.xml"));
    return *instance;
}

Balance::Balance(const vexo::filesystem::String& path)
{
    // Defaults go in first, so the early return below still leaves all the values set.
    for (int k = 0; k < KeyCount; ++k)
        m_values[k] = kKeys[k].defaultValue;

    game::Properties table;
    bool parsed = false;
    // Reported when Parse answers false without throwing; a caught error replaces it with its own
    // description.
    std::string why = "it does not open or holds what a balance file may not";
    try {
        vexo::xml::Root root(table, "Balance");
        vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(path));
        parsed = stream.Parse(root);
    } catch (const vexo::Gluck& error) {
        // A document the XML reader refuses is a broken file: the defaults stay.
        parsed = false;
        why = error.description;
    }
    if (!parsed) {
        std::fprintf(stderr, "Balance: %s not read, the built-in constants stay: %s\n", path.c_str(), why.c_str());
        return;
    }
    for (int k = 0; k < KeyCount; ++k) {
        const vexo::Atom key(kKeys[k].name);
        // A value that is no number keeps its constant, said in the content
        // check's words (which add the line).
        if (table.Has(key) && std::isnan(table.GetDouble(key, std::nan("")))) {
            // The NaN fallback marks text that does not convert; Has comes first so that an absent
            // key, which is allowed, is not reported.
            std::fprintf(stderr,
                         "Balance: %s: Property \"%s\": Value \"%s\" is no number (allowed: an integer): the "
                         "built-in %d stays\n",
                         path.c_str(), kKeys[k].name, vexo::converter::WideToUtf8(table.GetValues().at(key)).c_str(),
                         static_cast<int>(kKeys[k].defaultValue));
        }
        m_values[k] = table.GetInt(key, kKeys[k].defaultValue);
    }
}

bool Balance::Get(std::string_view name, std::int32_t& value) const
{
    // Exact, case-sensitive comparison; on a miss the caller's value is left untouched.
    for (int k = 0; k < KeyCount; ++k)
        if (name == kKeys[k].name) {
            value = m_values[k];
            return true;
        }
    return false;
}

const char* Balance::GetName(Key key)
{
    return kKeys[key].name;
}

std::int32_t Balance::GetDefault(Key key)
{
    return kKeys[key].defaultValue;
}
