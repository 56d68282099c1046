// Arbitrary bytes as a strings file ("fuzz.strings", UTF-8 or UTF-16), read
// twice into one text service (the second read repeats every phrase and so
// must fail), then every key looked up through the engine. Errors end in a
// false parse; nothing may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data_files_fuzz.h"
#include "game/src/text_service.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/text/dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::Services services;
    fuzzfiles::Serve(data, size, {"fuzz.strings"});
    game::TextServiceImpl service;
    const vexo::filesystem::String path("fuzz.strings");
    try {
        const bool first = service.Parse(path);
        const bool second = service.Parse(path);
        if (first && second && !service.Keys().empty())
            __builtin_trap(); // a phrase read twice into one section was taken
        for (const std::string& key : service.Keys())
            if (&vexo::text::GetText(key) == &vexo::text::GetNotFoundText() && key.find('/') == std::string::npos)
                __builtin_trap(); // a phrase of default/default not found by its own key
    } catch (const vexo::Gluck&) {}
    return 0;
}
