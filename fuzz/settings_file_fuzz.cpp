// Arbitrary bytes as the global settings ("data/settings.xml"): they read
// and become the current settings, or vexo::GluckBadResource refuses them
// and the settings before stay current. Nothing else may escape, crash or
// hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data_files_fuzz.h"
#include "vexo/gluck.h"
#include "vexo/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::Services services;
    fuzzfiles::Serve(data, size, {"data/settings.xml"});
    const vexo::Settings before;
    try {
        const vexo::Settings settings("data/settings.xml");
        if (vexo::Settings::GetCurrent() != &settings)
            __builtin_trap(); // read settings that are not current
    } catch (const vexo::Gluck&) {
        if (vexo::Settings::GetCurrent() != &before)
            __builtin_trap(); // refused settings left current
    }
    return 0;
}
