// Arbitrary bytes as the sound list ("data/sounds/sounds.xml") on the silent
// sound hardware (so a precached sound opens nothing): the list reads or
// vexo::GluckBadResource refuses it, keeping what it added before; then
// every listed name plays. Nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data_files_fuzz.h"
#include "vexo/gluck.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/sounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::ServicesWith<vexo::noise::hard::null::Creator> services;
    fuzzfiles::Serve(data, size, {"data/sounds/sounds.xml"});
    vexo::noise::Sounds sounds;
    try {
        sounds.doLoadSoundsFrom(vexo::filesystem::String("data/sounds/sounds.xml"));
    } catch (const vexo::Gluck&) {}
    std::vector<vexo::Atom> names;
    for (const auto& [name, entry] : sounds.entries())
        names.push_back(name);
    for (const vexo::Atom& name : names) {
        try {
            sounds.play(name, false);
        } catch (const vexo::Gluck&) {}
    }
    sounds.update(0.1f);
    return 0;
}
