// Arbitrary bytes as the level list ("data/levels/levels.list"), and as
// every level file it names: the catalogue builds (or
// vexo::GluckBadResource refuses a list without levels), its level types
// are read from the level files, and its profile block writes and reads
// back the same. Nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data_files_fuzz.h"
#include "sources/Game/Services/LevelManager.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/gluck.h"

namespace {

// Every name under data/levels/ opens the input.
class LevelFiles : public fuzzfiles::Files {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        const fuzzfiles::Input& input = fuzzfiles::TheInput();
        if (name.str().rfind("data/levels/", 0) == 0)
            return std::make_unique<vexo::resource::Memory>(input.data, input.size);
        return nullptr;
    }
};

struct Services : vexo::CoreCreator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<LevelFiles>(); }) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    fuzzfiles::Serve(data, size, {});
    try {
        LevelManager levels;
        levels.FillLevelTypes();
        vexo::serialization::MemoryBinaryStream out;
        if (!levels.Write(out))
            __builtin_trap();
        LevelManager again = levels;
        vexo::serialization::MemoryBinaryStream in(out.GetBytes());
        if (!again.Read(in))
            __builtin_trap(); // a written block that does not read back
        for (std::int32_t number = 1; number <= levels.Count(); ++number)
            if (again.GetLevelProfile(number).levelType != levels.GetLevelProfile(number).levelType)
                __builtin_trap();
    } catch (const vexo::Gluck&) {}
    return 0;
}
