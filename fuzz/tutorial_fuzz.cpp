// Arbitrary bytes as a tutorial file ("data/tutorials/fuzz.tutorial") and as
// a hint scene ("data/tutorials/fuzz.scene", read by a fixed tutorial whose
// hint gives it a phrase, a highlight query and a touch area), on the game's
// data package, where the three node types of hint scenes are registered.
// Each tutorial is loaded over a level without shapes on a stand-in site,
// driven a few steps (start, taps, actions, frames, events, the win) and its
// layer drawn once on the memory hardware. Only vexo::Gluck may escape.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sources/Game/Services/ActionRecord.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/memory_hardware.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

// Each run points these two at the fuzz input, and FuzzFiles reads them at each open of a fuzzed
// name, so they must be set before a tutorial loads. The entry point then takes two passes, one
// with the fuzzed tutorial and one with the fixed one: it builds a level, loads the tutorial over
// it, steps it in Drive and takes both down again. Services is built once and shared by all runs,
// while the level, its site and the tutorial are made afresh in each pass.
const uint8_t* g_data = nullptr;
size_t g_size = 0;

// The times fit the steps in Drive: its eight frames of 1/64 add up to 0.125, just past the
// MinimumTime of 0.1, and its later step of 0.5 is longer than the LifeTime of 0.2.
const char* const kFixed = R"(<Tutorial>
  <Hint Scene="data/tutorials/fuzz.scene" TextId="Title/Name" Highlight="Any Red Character" MinimumTime="0.1">
    <ShowAction Value="StartLevel"/><HideAction Value="CollectShapes"/>
  </Hint>
  <Hint Scene="data/tutorials/fuzz.scene" Highlight="Link" LifeTime="0.2"><ShowAction Value="Any"/></Hint>
</Tutorial>)";

// The bytes under the two fuzzed names, the fixed tutorial, then the package.
class FuzzFiles : public vexo::resource::ResourceProvider {
public:
    FuzzFiles()
        : m_package(test_support::DataPackage())
    {}
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        // Tested before the package, so the input wins over a packaged file of the same name. Both
        // names give the same bytes, so a fuzzed tutorial may also name the input as its scene.
        if (name.str() == "data/tutorials/fuzz.tutorial" || name.str() == "data/tutorials/fuzz.scene")
            return std::make_unique<vexo::resource::Memory>(g_data, g_size);
        // The length comes from a string because kFixed is a pointer, whose sizeof would not be
        // the length of the text.
        if (name.str() == "data/tutorials/fixed.tutorial")
            return std::make_unique<vexo::resource::Memory>(kFixed, std::string(kFixed).size());
        return m_package->Open(name);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return m_package->Resolve(name); }

private:
    std::unique_ptr<vexo::resource::ResourceProvider> m_package;
};

struct Services {
    Services() : resources([] { return std::make_unique<FuzzFiles>(); })
    {
        // The body runs after all members are built, so the addresses handed out here are those of
        // finished objects.
        vexo::lib3d::hard::Manager::add_hardware(&hardware);
        LevelServices::Install(&quiet);
        RegisterTutorialNodeTypes();
    }
    // A destructor's body runs before its members are destroyed, so the hardware is unregistered
    // while it still exists.
    ~Services() { vexo::lib3d::hard::Manager::remove_hardware(&hardware); }
    vexo::lib3d::Creator scene;
    memory_hardware::MemoryHardware hardware;
    vexo::resource::Manager::Creator resources;
    leveltest::QuietServices quiet;
};

void Drive(Level& level, Tutorial& tutorial, vexo::lib3d::node::Root& layer, memory_hardware::MemoryHardware& hardware)
{
    const float dt = 1.0f / 64;
    tutorial.OnAction(TutorialReport{nullptr, false, false});
    for (int frame = 0; frame < 8; ++frame) {
        tutorial.Update(dt);
        vexo::animation::AnimationManager::Instance().Update(dt);
        vexo::animate::Soul::Creator::Update(dt);
    }
    tutorial.BlocksTap({10, 10});
    tutorial.OnTap({10, 10}, {300, 300}, TutorialReport{nullptr, false, false});
    // Lives to the end of Drive, so the pointer in the report below stays valid through the later
    // steps too.
    ActionRecord record;
    record.monstersCollected = 1;
    record.removed.resize(6);
    tutorial.OnAction(TutorialReport{&record, false, false});
    tutorial.OnNamedEvent(vexo::Atom("Go"));
    // The list is only filled here, its renderers are not flushed.
    vexo::lib3d::hard::RenderList list;
    vexo::lib3d::node::render_subtree(&hardware, list, layer);
    tutorial.Update(0.5f);
    tutorial.HideCurrentHint();
    level.Win();
    tutorial.OnAction(TutorialReport{nullptr, true, true});
    // The same report again, so the tutorial also meets a repeated win.
    tutorial.OnAction(TutorialReport{nullptr, true, true});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The shift binds tighter than the comparison: 65536 bytes are still taken, 65537 are not.
    if (size > 1 << 16)
        return 0;
    static Services services;
    g_data = data;
    g_size = size;
    for (const char* name : {"fuzz", "fixed"}) {
        // Inside the loop, so a refused fuzzed tutorial does not keep the fixed one from running.
        try {
            const SizeManager& sizes = SizeManager::Instance();
            // Declared before the profile, the level and the tutorial, so it is destroyed after
            // them, also when an error unwinds the pass.
            leveltest::LevelSite site(sizes.cameraWidth, sizes.cameraHeight);
            LevelProfile profile;
            const std::string empty = "<Level><Layers/><CustomProperties/></Level>";
            std::unique_ptr<Level> level = LevelLoader(empty.data(), static_cast<int>(empty.size())).CreateLevel();
            level->SetLevelProfile(&profile);
            level->SetScreen(nullptr, &site);
            level->Attach(site.Layer("Default"), site.Layer("Tutorial"));
            // The last argument is true only for the fixed tutorial: the second letter of "fixed"
            // is 'i', that of "fuzz" is 'u'.
            std::unique_ptr<Tutorial> tutorial =
                TutorialLoader::Load(level.get(), site.Layer("Tutorial"), name, name[1] == 'i');
            if (tutorial)
                Drive(*level, *tutorial, *site.Layer("Tutorial"), services.hardware);
            // The tutorial goes first because it was loaded with a plain pointer to the level.
            tutorial.reset();
            level.reset();
            // One more frame with tutorial and level gone but the site still there: an animation
            // that outlived them and still used them would run here.
            vexo::animation::AnimationManager::Instance().Update(1.0f / 64);
            vexo::animate::Soul::Creator::Update(1.0f / 64);
        } catch (const vexo::Gluck&) {}
    }
    return 0;
}
