#pragma once
// A level run without a screen over the build's data package: the scene and
// resource services (the package as the game reads it), level services that
// do nothing, installed for the stage's life, and a LevelSite of the game's
// camera size holding the game screen's layer scenes. Load puts a level of
// that text on it as the game screen does.
#include <memory>
#include <string>

#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "vexo/lib3d/creator.h"
#include "vexo/resource/manager.h"

namespace leveltest {

class PackageStage {
public:
    PackageStage()
        : resources([] { return test_support::DataPackage(); }),
          site(SizeManager::Instance().cameraWidth, SizeManager::Instance().cameraHeight)
    {
        LevelServices::Install(&quiet);
        site.LoadGameScreen();
    }
    ~PackageStage()
    {
        level.reset();
        LevelServices::Install(nullptr);
    }
    PackageStage(const PackageStage&) = delete;
    PackageStage& operator=(const PackageStage&) = delete;

    // The level of that text placed on the site, and started unless `start`
    // is false.
    Level& Load(const std::string& text, bool start = true)
    {
        level = PlaceLevel(text, site);
        if (start)
            StartLevel(*level, site);
        return *level;
    }

    vexo::lib3d::Creator scene;
    vexo::resource::Manager::Creator resources;
    QuietServices quiet;
    LevelSite site;
    std::unique_ptr<Level> level;
};

} // namespace leveltest
