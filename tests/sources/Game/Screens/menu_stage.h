#pragma once
// The stage of the menu screen tests: the game's real screens, scenes and
// controls from the build's data package, run by the framework's run-time
// root over a flow of the test's own (in memory), with the game's back ends
// registered. Exits lead to stand-in entries whose screen has no back end,
// so that a test reads where the flow went. Frames run the animation
// manager, the root and the per-frame pump, and render into memory.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "sources/Game/Screens/LevelSelectScreen.h"
#include "sources/Game/Screens/MainMenuScreen.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/Screens/SplashScreen.h"
#include "tests/support/data_package.h"
#include "tests/support/memory_hardware.h"
#include "tests/support/xml_test_support.h"
#include "tests/support/wait.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/mp/creator.h"
#include "vexo/mp/particle_system.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/time.h"
#include "vexo/xml/stream.h"

namespace menutest {

// " (NAME, ...)": the pictures and atlases that wait to be precached now.
inline std::string PendingNames()
{
    namespace material = vexo::lib3d::material;
    std::string names;
    material::TextureSimple::SharedBase::ForEachPending([&](const material::TextureSimpleName& name, auto&) {
        names += (names.empty() ? "" : ", ") + name.image.str();
        return true;
    });
    material::TextureAtlas::SharedBase::ForEachPending([&](const vexo::filesystem::String& path, auto&) {
        names += (names.empty() ? "" : ", ") + path.str();
        return true;
    });
    return names.empty() ? names : " (" + names + ")";
}

// A flow entry whose exits lead to stand-ins named after them: "Exit:Next",
// "Exit:Game", "Exit:Menu", "Exit:Credits".
inline std::string FlowStartingAt(const std::string& screenFile)
{
    std::string flow =
        "<Flow Start=\"Here\"><Entry Name=\"Here\"><Screen><Resource Path=\"" + screenFile + "\"/></Screen>";
    for (const char* exit : {"Next", "Game", "Menu", "Credits"})
        flow += std::string("<Exit Name=\"") + exit + "\" Entry=\"Exit:" + exit + "\"/>";
    flow += "</Entry>";
    for (const char* exit : {"Next", "Game", "Menu", "Credits"})
        flow +=
            std::string("<Entry Name=\"Exit:") + exit + "\"><Screen><Resource Path=\"stub.screen\"/></Screen></Entry>";
    return flow + "</Flow>";
}

// The scene service and the particle system's service, as in the game.
struct MenuServices : public virtual vexo::lib3d::Creator, public virtual mp::Creator {};

class MenuStage {
public:
    MenuStage()
        : resources([this] {
              auto memory = std::make_unique<xmltest::MemoryProvider>();
              m_memory = memory.get();
              memory->files["stub.scene"] = "<Scene/>";
              memory->files["stub.screen"] =
                  R"(<Screen><Scene><Cameras><Resource Path="data/screens/menu.camera"/></Cameras>)"
                  R"(<Resource Path="stub.scene"/></Scene></Screen>)";
              // The game's own layout over the package (plain files last).
              auto package = test_support::GameResources();
              return std::unique_ptr<vexo::resource::ResourceProvider>(
                  vexo::resource::PriorityProvider::Create(std::move(memory), std::move(package)));
          })
    {
        vexo::lib3d::hard::Manager::add_hardware(&hardware);
        mp::ParticleSystem::create("data/game/");
        // Screens run at once: pictures load in the background while they
        // do, instead of holding the first update back.
        game::SetPendingPrecacheSource([] { return 0; });
    }
    ~MenuStage()
    {
        root.reset();
        definition.reset();
        game::SetPendingPrecacheSource(nullptr);
        Preloader::Destroy();
        mp::ParticleSystem::destroy();
        vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    }

    void Add(const std::string& name, const std::string& bytes) { m_memory->files[name] = bytes; }

    // Builds the root over the flow (which starts its first screen).
    void Start(const std::string& flowText)
    {
        Add("test.flow", flowText);
        Add("test.game", R"(<Game><ScreenFlow><Resource Path="test.flow"/></ScreenFlow>)"
                         R"(<Strings><Resource Path="data/strings/en.strings"/></Strings></Game>)");
        definition = std::make_unique<game::GameDefinition>();
        auto& backends = definition->GetBackendFactory();
        backends.RegisterBackend<SplashScreen>("SplashScreen");
        backends.RegisterBackend("MainMenuScreen", [] { return new MainMenuScreen(nullptr); });
        backends.RegisterBackend<LevelSelectScreen>("LevelSelectScreen");
        vexo::xml::StreamResource stream(
            vexo::resource::Manager::CreateResource(vexo::filesystem::String("test.game")));
        vexo::xml::Root xmlRoot(*definition, "Game");
        if (!stream.Parse(xmlRoot))
            throw vexo::Gluck("MenuStage", "test.game refused");
        root = definition->CreateRoot(nullptr);
    }

    // One frame of dt seconds.
    void Frame(float dt = 1.0f / 60.0f)
    {
        // What the application's frame does first: pictures waiting to be
        // precached are loaded (windows appear once none waits).
        vexo::lib3d::material::precache_step(vexo::GetTicks(), 10.0);
        m_precached = !vexo::lib3d::material::has_pending_precache();
        vexo::animation::AnimationManager::Instance().Update(dt);
        root->Update(dt);
        vexo::animate::Soul::Creator::Update(dt);
        root->Render(hardware);
    }
    // Frames of dt until `seconds` have passed (or the entry changes when
    // `untilExit`); answers the time run.
    float Run(float seconds, float dt = 1.0f / 60.0f, bool untilExit = false)
    {
        const std::string start = Entry();
        float time = 0.0f;
        while (time < seconds - 1e-4f) {
            Frame(dt);
            time += dt;
            if (untilExit && Entry() != start)
                break;
        }
        return time;
    }

    // Frames of no time until the pictures have loaded (on the background
    // loader: the frame's precache step left none waiting) and every window
    // open over the screen has appeared (a window shows once no picture
    // waits). Fails, with a message naming what still waited, when that does
    // not come within the waiting limit of tests/support/wait.h.
    ::testing::AssertionResult WaitForPictures()
    {
        m_precached = false;
        const ::testing::AssertionResult result = vexo_test::WaitFor(
            "the pictures to load and every open window to appear", [this] { return PendingPictures().empty(); },
            [this] {
                Frame(0.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            });
        if (!result)
            return ::testing::AssertionFailure() << result.message() << "; still waiting: " << PendingPictures();
        return result;
    }
    // What keeps pictures from showing: the pictures the last frame's
    // precache step left waiting, then each open window that has not
    // appeared ("" when none).
    std::string PendingPictures()
    {
        std::string pending;
        if (!m_precached)
            pending = "pictures to precache" + PendingNames();
        if (game::WindowManager* windows = Screen().GetWindowManager())
            for (const auto& window : windows->GetOpenWindows())
                if (!window->HasAppeared())
                    pending += (pending.empty() ? "the window " : ", the window ") + window->GetName().GetName();
        return pending;
    }

    game::services::ScreenSwitcher& Switcher() { return *root->GetService<game::services::ScreenSwitcher>(); }
    std::string Entry()
    {
        auto* entry = Switcher().GetCurrentEntry();
        return entry ? entry->GetName() : std::string();
    }
    game::BaseScreen& Screen() { return *Switcher().GetCurrentScreen(); }
    template <class T>
    T& Backend()
    {
        auto* backend = dynamic_cast<T*>(Screen().GetBackend());
        if (!backend)
            throw vexo::Gluck("MenuStage", "the current screen has another back end");
        return *backend;
    }
    vexo::lib3d::node::Node* Find(const std::string& name)
    {
        vexo::lib3d::node::Root* layer = Screen().FindNode("Default");
        return layer ? layer->find_child(vexo::Atom(name), true) : nullptr;
    }
    vexo::lib3d::node::Node& Get(const std::string& name)
    {
        vexo::lib3d::node::Node* node = Find(name);
        if (!node)
            throw vexo::Gluck("MenuStage", "no node " + name);
        return *node;
    }
    // A click on the screen's button of that name (its click signal).
    void Click(const std::string& name)
    {
        auto button = Screen().GetControls()->FindButton(vexo::Atom(name));
        if (!button)
            throw vexo::Gluck("MenuStage", "no button " + name);
        button->clickSignal(button.get(), nullptr);
    }

    // Set while `resources` is made (declared first, so it is not reset).
    xmltest::MemoryProvider* m_memory = nullptr;
    // No picture waited after the last frame's precache step.
    bool m_precached = false;
    MenuServices scene;
    vexo::resource::Manager::Creator resources;
    memory_hardware::MemoryHardware hardware;
    std::unique_ptr<game::GameDefinition> definition;
    std::unique_ptr<game::Root> root;
};

} // namespace menutest
