// Arbitrary bytes as a strings file ("fuzz.strings", UTF-8 or UTF-16), read
// twice into one text service (the second read repeats every phrase and so
// must fail), then every key looked up through the engine. Errors end in a
// false parse; nothing may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/src/text_service.h"
#include "vexo/core_creator.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"
#include "vexo/text/dictionary.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

class Files : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        if (name.str() == "fuzz.strings")
            return std::make_unique<vexo::resource::Memory>(g_data, g_size);
        return nullptr;
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

struct Services : vexo::CoreCreator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<Files>(); }) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    g_data = data;
    g_size = size;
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
