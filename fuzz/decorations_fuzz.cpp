// Arbitrary bytes as the decoration table: it either reads or throws
// vexo::Gluck; every definition it holds can be looked up by its name.
#include <cstddef>
#include <cstdint>

#include "sources/Game/Level/DecorationConfig.h"
#include "vexo/gluck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    try {
        const DecorationConfig config(reinterpret_cast<const char*>(data), static_cast<int>(size));
        std::size_t seen = 0;
        for (const auto& [name, def] : config.GetDefinitions()) {
            const DecorationDef& found = config.GetDecorationDef(name);
            seen += found.background.size() + found.particles.size() + found.levelButtonFrame.size();
            if (&found != &def)
                __builtin_trap();
        }
        (void)seen;
    } catch (const vexo::Gluck&) {}
    return 0;
}
