// Reads a profile file from arbitrary bytes against a three-level catalogue,
// writes it and reads the written bytes again: every field must come back
// the same and a second write must give the same bytes. Damaged lengths and
// counts must neither crash nor allocate beyond the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/Profile.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

// No resource opens: the levels have no files, so their types stay unread.
class NoResources : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String&) override { return nullptr; }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

std::unique_ptr<Profile> NewProfile()
{
    // The empty path opens no file: a new profile.
    auto profile = std::make_unique<Profile>(std::string(), LevelManager({"level1", "level2", "level3"}));
    profile->SetSaveOnDestroy(false);
    return profile;
}

std::vector<std::uint8_t> Written(Profile& profile)
{
    vexo::serialization::MemoryBinaryStream out;
    if (!profile.Write(out))
        std::abort();
    return out.GetBytes();
}

void Check(bool same)
{
    if (!same)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto* services = new vexo::resource::Manager::Creator([] { return std::make_unique<NoResources>(); });
    (void)services;

    auto first = NewProfile();
    vexo::serialization::MemoryBinaryStream in(data, size);
    first->Read(in);
    const std::vector<std::uint8_t> bytes = Written(*first);

    auto second = NewProfile();
    vexo::serialization::MemoryBinaryStream again(bytes);
    second->Read(again);
    Check(second->name == first->name && second->bombHintCount == first->bombHintCount &&
          second->lastRatePromptProgress == first->lastRatePromptProgress &&
          second->ratePromptDisabled == first->ratePromptDisabled && second->rated == first->rated &&
          second->playTime == first->playTime && second->musicVolume == first->musicVolume &&
          second->soundVolume == first->soundVolume && second->gameCompleted == first->gameCompleted &&
          second->soundOn == first->soundOn && second->musicOn == first->musicOn &&
          second->fullscreen == first->fullscreen && second->reserved == first->reserved);
    for (std::int32_t n = 1; n <= 3; ++n) {
        const LevelProfile& a = first->levels.GetLevelProfile(n);
        const LevelProfile& b = second->levels.GetLevelProfile(n);
        Check(a.levelType == b.levelType && a.locked == b.locked && a.flags == b.flags);
    }
    Check(again.GetPosition() == bytes.size());
    Check(Written(*second) == bytes);
    return 0;
}
