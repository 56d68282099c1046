// Arbitrary bytes as a level file on the game's data package: the reader
// either makes a level or throws vexo::Gluck; a made level attaches to a
// stand-in site, starts and runs a few frames (the scene's "OnStart" raised
// at once), which must not fail.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

struct Services {
    Services()
        : resources([] {
              return test_support::DataPackage();
          })
    {
        LevelServices::Install(&quiet);
    }
    vexo::lib3d::Creator scene;
    vexo::resource::Manager::Creator resources;
    leveltest::QuietServices quiet;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    static Services services;
    try {
        std::unique_ptr<Level> level;
        {
            LevelLoader loader(reinterpret_cast<const char*>(data), static_cast<int>(size));
            level = loader.CreateLevel();
        }
        const SizeManager& sizes = SizeManager::Instance();
        leveltest::LevelSite site(sizes.cameraWidth, sizes.cameraHeight);
        site.LoadGameScreen();
        level->SetScreen(nullptr, &site);
        level->Attach(site.Layer("Default"), site.Layer("Tutorial"));
        leveltest::StartLevel(*level, site);
        for (int frame = 0; frame < 5; ++frame) {
            vexo::animation::AnimationManager::Instance().Update(1.0f / 60);
            level->Update(1.0f / 60);
            vexo::animate::Soul::Creator::Update(1.0f / 60);
        }
        level->Stop();
        level.reset();
        vexo::animation::AnimationManager::Instance().Update(1.0f / 60);
    } catch (const vexo::Gluck&) {}
    return 0;
}
