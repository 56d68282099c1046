// Arbitrary bytes as the balance constants ("data/balance.xml"): a file that
// does not read leaves every constant at its default; one that reads gives
// each constant the integer the file holds or its default. Nothing may
// escape, crash or hang, and every known name answers.
#include <cstddef>
#include <cstdint>

#include "data_files_fuzz.h"
#include "sources/Game/Services/Balance.h"
#include "vexo/gluck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::Services services;
    fuzzfiles::Serve(data, size, {"data/balance.xml"});
    const Balance balance(vexo::filesystem::String("data/balance.xml"));
    for (int k = 0; k < Balance::KeyCount; ++k) {
        std::int32_t value = 0;
        if (!balance.Get(Balance::GetName(static_cast<Balance::Key>(k)), value) ||
            value != balance.Get(static_cast<Balance::Key>(k)))
            __builtin_trap(); // a constant not found by its own name
    }
    return 0;
}
