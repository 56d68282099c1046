#pragma once
// The stages of the tests and benchmarks that run the game's level parts
// without a screen, over the build's data package.
//
// PackageResources: the scene service and the resource service over the
// package as the game reads it, with files in memory in front of it (Put,
// Hide); with `designSizes` the design sizes of the game's content are
// pinned in memory (a 1024 x 768 camera over a 960 x 720 field), so that
// the tests' geometry does not follow a change of the content's sizes.
//
// BasicPackageStage<Services>: those resources, level services of that
// kind installed for the stage's life (QuietServices do nothing), and a
// LevelSite of the design camera's size holding the game screen's layer
// scenes. Load puts a level of that text on it as the game screen does.
// PackageStage is the stage with quiet services.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/creator.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace leveltest {

// Files in memory in front of another provider; a hidden name opens nowhere.
class FrontProvider : public vexo::resource::ResourceProvider {
public:
    explicit FrontProvider(std::unique_ptr<vexo::resource::ResourceProvider> back) : m_back(std::move(back)) {}
    bool List(vexo::resource::ListVisitor& lister, const vexo::filesystem::String& folder) override
    {
        return m_back->List(lister, folder);
    }
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        if (hidden.count(name.str()))
            return nullptr;
        if (auto resource = memory.Open(name))
            return resource;
        return m_back->Open(name);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return m_back->Resolve(name); }

    xmltest::MemoryProvider memory;
    std::set<std::string> hidden;

private:
    std::unique_ptr<vexo::resource::ResourceProvider> m_back;
};

class PackageResources {
public:
    explicit PackageResources(bool designSizes = false)
        : resources([this, designSizes] {
              auto front = std::make_unique<FrontProvider>(test_support::DataPackage());
              m_front = front.get();
              if (designSizes) {
                  // As content/data/sizes.xml and default.camera have them.
                  front->memory.files["data/sizes.xml"] = R"(<Sizes><GameField Width="960" Height="720"/></Sizes>)";
                  front->memory.files["data/default.camera"] =
                      R"(<Camera><CameraParallel Width="1024" Height="768"/></Camera>)";
              }
              return std::unique_ptr<vexo::resource::ResourceProvider>(std::move(front));
          })
    {}
    PackageResources(const PackageResources&) = delete;
    PackageResources& operator=(const PackageResources&) = delete;

    // A file of that text in front of the package.
    void Put(const std::string& name, const std::string& text)
    {
        m_front->hidden.erase(name);
        m_front->memory.files[name] = text;
    }
    // The name opens nowhere, not even in the package.
    void Hide(const std::string& name)
    {
        m_front->memory.files.erase(name);
        m_front->hidden.insert(name);
    }

    vexo::lib3d::Creator scene;

private:
    // Set while `resources` is made (declared before it).
    FrontProvider* m_front = nullptr;

public:
    vexo::resource::Manager::Creator resources;
};

template <class Services>
class BasicPackageStage : public PackageResources {
public:
    // `beforeScreen` (when given) runs once the services are there, before
    // the site reads the game screen's scenes (node types, phrases).
    explicit BasicPackageStage(bool designSizes = false, const std::function<void()>& beforeScreen = nullptr)
        : PackageResources(designSizes),
          site(SizeManager::Instance().cameraWidth, SizeManager::Instance().cameraHeight)
    {
        LevelServices::Install(&services);
        if (beforeScreen)
            beforeScreen();
        site.LoadGameScreen();
    }
    ~BasicPackageStage()
    {
        level.reset();
        LevelServices::Install(nullptr);
    }

    // The level of that text placed on the site, and started unless `start`
    // is false.
    Level& Load(const std::string& text, bool start = true)
    {
        level = PlaceLevel(text, site);
        if (start)
            StartLevel(*level, site);
        return *level;
    }

    Services services;
    LevelSite site;
    std::unique_ptr<Level> level;
};

using PackageStage = BasicPackageStage<QuietServices>;

} // namespace leveltest
