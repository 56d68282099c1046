// Opens a ZIP package from arbitrary bytes and reads the members the game
// layout asks for: damaged directories, sizes and data must give none, never
// a crash or an oversized allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexo/filesystem/string.h"
#include "vexo/resource/provider_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!data)
        return 0;
    auto zip = vexo::resource::ProviderZip::CreateFromMemory(std::vector<std::uint8_t>(data, data + size));
    static const char* const names[] = {"a.txt", "/a.txt", "data/b.bin", "Data/B.bin", "common/c.xml",
                                        "common/c.xml.alias", "empty", "big.bin", ""};
    for (const char* name : names) {
        auto resource = zip->Open(vexo::filesystem::String::FromRaw(name));
        if (!resource)
            continue;
        std::uint8_t buffer[64];
        while (resource->Read(buffer, sizeof buffer) > 0) {
        }
        resource->Seek(resource->GetSize() / 2);
        resource->Skip(1 << 20);
    }
    return 0;
}
