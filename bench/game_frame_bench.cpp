// One frame of the real game: the game's application over the build's data
// package in a 1024 x 768 window (an X display; Xvfb will do), its game
// screen playing a level, the frame's update and drawing as the main loop
// runs them (fixed 1/60 s steps, the game's random generator seeded with 46).
//
// - BM_GameFrame: level 5 once its cannons have filled it to its 120 shapes,
//   nobody playing. Counters: "ms_per_frame" (the main thread's processor
//   time of update plus drawing per frame; goal: at most 4),
//   "empty_ms_per_frame" (the same screen over a level without shapes,
//   measured first in the same run) and "x_empty" (their ratio), "shapes".
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "sources/Game/GameScreen.h"
#include "sources/Game/Level.h"
#include "sources/Game/LevelManager.h"
#include "sources/Game/LevelProfile.h"
#include "sources/Game/ResourceLayout.h"
#include "sources/Game/TibboLumoApplication.h"
#include "sources/Game/TibboLumoEnvironment.h"
#include "tests/support/scene_test_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/environment.h"
#include "vexo/random.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/provider_zip.h"

namespace {

namespace hooks = platform::win32_test;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;
constexpr unsigned kSeed = 46;
constexpr int kFullLevel = 5;
constexpr std::size_t kFullShapes = 120;
constexpr int kReferenceFrames = 240;

// The level without shapes the reference plays: the same field, no cannons.
const char* const kEmptyLevel =
    "<Level><Layers><Layer Name=\"Boundaries\"><Items><Item Name=\"BoundariesRectangle\"><Position><X>0</X><Y>0</Y>"
    "</Position><Width>960</Width><Height>720</Height></Item></Items></Layer></Layers><CustomProperties>"
    "<Property Name=\"levelType\"><string>Night</string></Property></CustomProperties></Level>";

// Seconds of processor time the calling thread has used.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void OnStartupStep(const char* step)
{
    if (std::string(step) == "RandomSeeded")
        vexo::SeedRand(kSeed);
}

class BenchApp : public TibboLumoApplication {
public:
    BenchApp()
        : vexo::logs::Creator("game_frame_bench"),
          vexo::resource::Manager::Creator(&BenchApp::Resources),
          TibboLumoApplication(MakeParameters(), &BenchApp::Resources)
    {}

    HWND Handle() { return GetWindowCreator().GetHandle(); }

protected:
    void DoInitialize(game::GameDefinition& definition) override
    {
        TibboLumoApplication::DoInitialize(definition);
        if (definition.GetFlow()) {
            scenetest::NoProvider none;
            definition.GetFlow()->OnAttribute(none, "Start", "Game");
        }
    }

private:
    static std::unique_ptr<vexo::resource::ResourceProvider> Resources()
    {
        auto memory = std::make_unique<xmltest::MemoryProvider>();
        memory->files["data/levels/bench_empty.xml"] = kEmptyLevel;
        return vexo::resource::PriorityProvider::Create(
            std::move(memory),
            ResourceLayout::Build(vexo::resource::ProviderZip::Create(vexo::filesystem::String(VEXO_DATA_PACKAGE))));
    }

    static Parameters MakeParameters()
    {
        Parameters parameters;
        parameters.caption = "game_frame_bench";
        parameters.commandLine = "";
        parameters.applicationName = "tibbolumo";
        parameters.width = kWidth;
        parameters.height = kHeight;
        return parameters;
    }
};

// The game, its own user folders, the screen's level.
struct Game {
    Game()
    {
        const std::filesystem::path home =
            std::filesystem::temp_directory_path() / ("game_frame_bench." + std::to_string(std::time(nullptr)));
        std::filesystem::create_directories(home / "run");
        std::filesystem::create_directories(home / "data");
        std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("VEXO_NO_DIALOGS", "1", 1);
        hooks::SetRealInputEnabled(false);
        hooks::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
        EnvironmentImpl::SetInstance(new TibboLumoEnvironment());
        TibboLumoApplication::SetStepHook(&OnStartupStep);
        // A catalogue number without a tutorial: the analytics know the level.
        empty.number = 7;
        empty.fileName = "bench_empty";
        GameScreen::currentLevel = &empty;
        app = std::make_unique<BenchApp>();
        ShowWindow(app->Handle(), SW_SHOWNORMAL);
        RECT frame{};
        GetWindowRect(app->Handle(), &frame);
        MoveWindow(app->Handle(), frame.left, frame.top, kWidth, kHeight, FALSE);
        app->Initialize();
    }

    void Frame()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        app->Update(kStep);
        app->DrawFrame();
    }

    GameScreen* Screen()
    {
        game::Root* root = app->GetRoot();
        game::BaseScreen* screen = root ? root->GetSwitcher().GetCurrentScreen() : nullptr;
        return screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    }

    // Frames until the game screen plays the level of that number (false
    // after a minute of frames).
    bool WaitForLevel(int number)
    {
        for (int i = 0; i < 3600; ++i) {
            GameScreen* screen = Screen();
            if (screen && screen->IsStarted() && screen->GetLevel() && screen->GetLevel()->GetNumber() == number)
                return true;
            Frame();
        }
        return false;
    }

    LevelProfile empty;
    std::unique_ptr<BenchApp> app;
};

void BM_GameFrame(benchmark::State& state)
{
    Game game;
    if (!game.WaitForLevel(7)) {
        state.SkipWithError("the empty level did not start");
        return;
    }
    for (int i = 0; i < 60; ++i)
        game.Frame();
    const double emptyStart = ThreadSeconds();
    for (int i = 0; i < kReferenceFrames; ++i)
        game.Frame();
    const double emptyMs = (ThreadSeconds() - emptyStart) * 1000.0 / kReferenceFrames;

    // The full level, by the game screen's own restart.
    GameScreen::currentLevel = &LevelManager::Instance().GetLevelProfile(kFullLevel);
    game.app->GetRoot()->GetSwitcher().Exit("Restart");
    if (!game.WaitForLevel(kFullLevel)) {
        state.SkipWithError("level 5 did not start");
        return;
    }
    for (int i = 0; i < 7200 && game.Screen()->GetLevel()->GetShapes().size() < kFullShapes; ++i)
        game.Frame();
    const std::size_t shapes = game.Screen()->GetLevel()->GetShapes().size();
    if (shapes < kFullShapes) {
        state.SkipWithError("level 5 did not fill");
        return;
    }

    double spent = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        game.Frame();
        spent += ThreadSeconds() - start;
        ++frames;
    }
    const double ms = spent * 1000.0 / static_cast<double>(frames);
    state.counters["ms_per_frame"] = ms;
    state.counters["empty_ms_per_frame"] = emptyMs;
    state.counters["x_empty"] = emptyMs > 0.0 ? ms / emptyMs : 0.0;
    state.counters["shapes"] = static_cast<double>(shapes);
    game.app->RequestExit();
    game.Frame();
}
BENCHMARK(BM_GameFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

} // namespace
