// A busy frame of the heads-up display over a Day level on the game screen's
// scenes: the score counting up, 20 score pops on their way, the time label
// pulsing near its star time, clouds and water moving. Each frame the
// free-running animations, the level, the node animations and the particles
// run, and the three layers ("Background", "GameField", "Default") are
// walked by their cameras into render lists on the memory hardware (only
// processor work is measured). The reference is the same frame with the
// display idle (no count-up, no pops, the time label not started).
//
// Counters: "us_per_frame" (busy), "idle_us_per_frame" (the reference,
// measured in the same run) and "display_us", their difference: the cost of
// the busy display (goal: under 400).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/level_text.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/memory_hardware.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/random.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1.0f / 60;

// 40 candies of five colours on the floor of a Day level with a star time
// of 600 s (so that the label pulses through the whole run) and a monster
// goal.
std::string LevelText()
{
    std::string items;
    for (int i = 0; i < 40; ++i) {
        const float x = 80.0f + static_cast<float>(i % 10) * 80.0f;
        const float y = 720.0f - 36.0f - static_cast<float>(i / 10) * 70.0f;
        items += bench_support::CandyItem(i, x, y, i % 5);
    }
    return bench_support::FieldLevelText(items, bench_support::LevelProperty("starTime", "600") +
                                                    bench_support::LevelProperty("starCountGoal", "3") +
                                                    bench_support::LevelProperty("levelType", "Day"));
}

struct Stage {
    explicit Stage(bool busy)
        : resources([] {
              return test_support::DataPackage();
          }),
          site(SizeManager::Instance().cameraWidth, SizeManager::Instance().cameraHeight)
    {
        vexo::lib3d::hard::Manager::add_hardware(&hardware);
        LevelServices::Install(&quiet);
        vexo::SeedRand(1);
        site.LoadGameScreen();
        const std::string text = LevelText();
        level = leveltest::PlaceLevel(text, site);
        leveltest::StartLevel(*level, site);
        hud = HudOf(*level);
        if (busy) {
            // The time label three quarters of the way to its star time:
            // turning red, large and fast.
            hud->StartTime();
            hud->UpdateTime(450.0f);
        }
        for (int frame = 0; frame < 120; ++frame)
            Frame();
        this->busy = busy;
    }
    ~Stage()
    {
        level.reset();
        LevelServices::Install(nullptr);
        vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    }

    // Keeps the display busy: a new total every 10 frames (the count-up runs
    // on) and 20 pops alive (each lives about a second).
    void Feed()
    {
        if (!busy)
            return;
        if (counter % 10 == 0) {
            score += 1234;
            hud->OnScoreChanged(&score);
        }
        if (counter % 3 == 0) {
            std::vector<Shape*> group;
            for (const auto& shape : level->GetShapes())
                if (group.size() < 4)
                    group.push_back(shape.get());
            hud->ShowScorePop(group, 50 + counter % 400);
        }
        ++counter;
    }

    void Frame()
    {
        Feed();
        vexo::animation::AnimationManager::Instance().Update(kStep);
        level->Update(kStep);
        vexo::animate::Soul::Creator::Update(kStep);
        struct Pass {
            const char* layer;
            const char* camera;
        } passes[] = {{"Background", "Default"}, {"GameField", "GameFieldCamera"}, {"Default", "Default"}};
        for (std::size_t i = 0; i < 3; ++i) {
            lists[i].clear();
            site.GetCamera(passes[i].camera)->render(&hardware, lists[i], site.Layer(passes[i].layer));
            benchmark::DoNotOptimize(lists[i].entries.data());
        }
    }

    vexo::lib3d::Creator scene;
    vexo::resource::Manager::Creator resources;
    memory_hardware::MemoryHardware hardware;
    leveltest::QuietServices quiet;
    leveltest::LevelSite site;
    std::unique_ptr<Level> level;
    GUIController* hud = nullptr;
    vexo::lib3d::hard::RenderList lists[3];
    std::int32_t score = 0;
    int counter = 0;
    bool busy = false;
};

double SecondsPerFrame(Stage& stage)
{
    long long frames = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        stage.Frame();
        ++frames;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.5);
    return elapsed.count() / static_cast<double>(frames);
}

void BM_HudFrame(benchmark::State& state)
{
    double idle = 0.0;
    {
        Stage reference(false);
        idle = SecondsPerFrame(reference);
    }
    Stage stage(true);
    for (auto _ : state)
        stage.Frame();
    const double busy = SecondsPerFrame(stage);
    state.counters["us_per_frame"] = busy * 1e6;
    state.counters["idle_us_per_frame"] = idle * 1e6;
    state.counters["display_us"] = (busy - idle) * 1e6;
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

} // namespace
