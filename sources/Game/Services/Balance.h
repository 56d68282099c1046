#pragma once
// The game's balance constants: six integers with built-in defaults, read
// once at start-up from "data/balance.xml":
//
//   <Balance>
//     <Property Name="ZenPrice" Value="500000"/>
//   </Balance>
//
// A key the file lacks keeps its default; values are numbers truncated
// toward zero (beyond the int range: its nearest end); other names are
// ignored. A file that is missing, unreadable, not XML or not rooted at
// "Balance" leaves all six defaults, and no error is raised.
#include <cstdint>
#include <string_view>

#include "vexo/filesystem/string.h"

class Balance {
public:
    // The constants in file-key order.
    enum Key {
        ManaPerMonsterTap,
        ManaPerMonsterTapInRedZone,
        ManaPerFishTap,
        MoneybagsScore,
        EpicfailScore,
        ZenPrice,
        KeyCount
    };

    // The process-wide constants, read from "data/balance.xml" on the first
    // call (the application's initialise hook makes that call).
    static Balance& Instance();

    // Defaults, then the file of that resource name. Tests make their own.
    explicit Balance(const vexo::filesystem::String& path);

    Balance(const Balance&) = delete;
    Balance& operator=(const Balance&) = delete;

    std::int32_t Get(Key key) const { return m_values[key]; }
    // By key name ("ZenPrice"); false for a name that is no key.
    bool Get(std::string_view name, std::int32_t& value) const;

    // The file key of a constant, and its default.
    static const char* GetName(Key key);
    static std::int32_t GetDefault(Key key);

private:
    std::int32_t m_values[KeyCount];
};
