// levelstep --play: the level in a 1024 x 768 window, tapped with the mouse.
#include "levelstep_play.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "levelstep_taps.h"
#include "platform/win32/user.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/test_window.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/random.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/time.h"

namespace levelstep_play {

namespace {

// The size asked for at creation only. Taps are scaled by the client rectangle read at the time of
// the tap.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Frame steps: at most a twentieth of a second, whatever the clock did.
constexpr float kLongestStep = 0.05f;
// One sixtieth of a second, rounded to whole microseconds.
constexpr auto kFrame = std::chrono::microseconds(16667);
// Seconds of picture loading per frame, as the game gives it.
constexpr double kPrecacheBudget = 0.05;

// The constructor names the resource manager's creator although it is not a direct base: it is a
// virtual base, so the most derived class has to initialise it.
struct Services : public virtual vexo::lib3d::Creator, public virtual vexo::lib3d::hard::directx8::Creator {
    explicit Services(vexo::resource::Manager::Factory resources)
        : vexo::resource::Manager::Creator(std::move(resources))
    {}
};

// The level's outward calls: sounds become event lines, the start, failure and ad calls do
// nothing, and a bomb hint is always refused.
class Sounds : public LevelServices {
public:
    // Keeps a reference to the caller's frame counter, not a copy, so each line carries the number
    // current when it is printed. The counter must outlive this object.
    explicit Sounds(const int& frame) : m_frame(frame) {}
    void PlaySound(const vexo::Atom& name) override { std::printf("%d sound %s\n", m_frame, name.GetName().c_str()); }
    void OnLevelStart(int) override {}
    void OnLevelFailed(int) override {}
    void CacheAds() override {}
    bool TakeBombHint() override { return false; }

private:
    const int& m_frame;
};

// The screen the level reports to. It is never paused, and the end of play only prints a line; the
// frame loop goes on afterwards.
class Screen : public LevelScreen {
public:
    explicit Screen(const int& frame) : m_frame(frame) {}
    bool IsPaused() const override { return false; }
    void OnLevelFinished(int score, float time, bool won) override
    {
        // Nine significant digits are enough to restore a float exactly.
        std::printf("%d finished %d %.9g %d\n", m_frame, score, static_cast<double>(time), won ? 1 : 0);
    }

private:
    const int& m_frame;
};

// Frames to run before quitting by themselves (VEXO_QUIT_AFTER_FRAMES), or
// -1 for no end.
long QuitAfterFrames()
{
    const char* text = std::getenv("VEXO_QUIT_AFTER_FRAMES");
    if (!text || !*text)
        return -1;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    // The whole text must be a number: "120" gives 120, while "120x" and "-5" give -1. "0" is a
    // valid limit, and with it the loop in Play runs no frame at all.
    return *end == '\0' && frames >= 0 ? frames : -1;
}

} // namespace

int Play(const std::string& bytes, const std::string& pak, unsigned seed, int number)
{
    // Each event line reaches a pipe or a file as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // As the game does at start: render lists draw links.
    LinksRenderer::Register();
    // The factory holds pak by reference, which works because the services are gone before Play
    // returns to the owner of the string.
    auto services = std::make_unique<Services>([&pak] {
        return test_support::DataPackageAt(pak);
    });
    HWND window = test_support::MakeTestWindow(kWidth, kHeight, "levelstep");
    // The services stop the hardware while its window still exists.
    auto close = [&services, window] {
        services.reset();
        // The player may have closed the window already, so its handle is checked before it is
        // destroyed.
        if (window && IsWindow(window))
            DestroyWindow(window);
    };
    const auto& hardwares = vexo::lib3d::hard::directx8::Creator::get_hardwares();
    // This test also guards the call of front() below, which needs a list that is not empty.
    if (!window || hardwares.empty()) {
        std::fprintf(stderr, "levelstep: no window or no rendering hardware\n");
        close();
        return 1;
    }
    vexo::lib3d::hard::Hardware& hardware = *hardwares.front();
    hardware.set_attribute("Fullscreen", "No (Window mode)");
    if (!hardware.start(window) || !hardware.is_operational()) {
        std::fprintf(stderr, "levelstep: the rendering hardware did not start\n");
        close();
        return 1;
    }

    // Shared by reference with sounds and screen, so it is declared before both. It stays 0 until
    // the loop starts, so a sound played during loading or Start is printed with frame 0.
    int frame = 0;
    Sounds sounds(frame);
    // Installs a pointer to a local object; it is taken back after the try block, before sounds
    // goes out of scope.
    LevelServices::Install(&sounds);
    Screen screen(frame);
    int status = 0;
    try {
        // Seeded before the level is created, so that random draws made while loading follow the
        // seed too.
        vexo::SeedRand(seed);
        // The level's tutorial reads hint scenes with the game's node types.
        RegisterTutorialNodeTypes();
        const SizeManager& sizes = SizeManager::Instance();
        leveltest::LevelSite site(sizes.cameraWidth, sizes.cameraHeight);
        // The layers as the game screen has them, each the size of the
        // design camera (the background picture fills its layer).
        site.LoadGameScreen();
        // Declared before the level, which is given its address, so it is destroyed after the
        // level even when an exception leaves the block.
        LevelProfile profile;
        profile.number = number;
        std::unique_ptr<Level> level;
        {
            LevelLoader loader(bytes.data(), static_cast<int>(bytes.size()));
            level = loader.CreateLevel();
        }
        level->SetLevelProfile(&profile);
        level->SetScreen(&screen, &site);
        level->Attach(site.Layer("Default"), site.Layer("Tutorial"));
        level->Start();

        levelstep_taps::ActionReport actions;
        const long quitAfter = QuitAfterFrames();
        auto last = std::chrono::steady_clock::now();
        // The frame number rises inside the body, so a limit of 3 runs frames 1, 2 and 3. A
        // negative limit leaves only Escape, WM_QUIT or the closed window to end the loop.
        for (bool running = true; running && (quitAfter < 0 || frame < quitAfter);) {
            ++frame;
            MSG msg;
            // Empties the queue without waiting, so the taps that have arrived reach the level
            // before this frame's update. Escape clears running, but the frame in progress is
            // still finished.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
                    running = false;
                if (msg.message == WM_LBUTTONDOWN) {
                    // Window pixels from the top left to the display layer's
                    // design pixels from the bottom left.
                    RECT client{};
                    GetClientRect(window, &client);
                    // An empty client area, as in a minimised window, counts as one pixel, which
                    // avoids a division by zero.
                    const float w = static_cast<float>(std::max<LONG>(1, client.right - client.left));
                    const float h = static_cast<float>(std::max<LONG>(1, client.bottom - client.top));
                    game::input::TouchEvent touch;
                    // In a 1024 x 768 client area, a click at (512, 0) gives x = cameraWidth / 2
                    // and y = 768 * cameraHeight / 768 = cameraHeight, the top edge.
                    touch.position = {static_cast<float>(LOWORD(msg.lParam)) * sizes.cameraWidth / w,
                                      (h - static_cast<float>(HIWORD(msg.lParam))) * sizes.cameraHeight / h};
                    touch.localPosition = touch.position;
                    level->OnTouch(touch);
                }
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            // Tested after the messages are dispatched, since one of them may have destroyed the
            // window, and before anything is drawn to it.
            if (!IsWindow(window))
                break; // closed
            const auto now = std::chrono::steady_clock::now();
            // After a stall of 0.2 s the level advances by 0.05 s. The rest is dropped, not caught
            // up later, because last moves to now regardless.
            const float dt = std::min(kLongestStep, std::chrono::duration<float>(now - last).count());
            last = now;
            vexo::animation::AnimationManager::Instance().Update(dt);
            level->Update(dt);
            vexo::animate::Soul::Creator::Update(dt);
            // Printed after the updates, so what they and this frame's taps changed is reported
            // under this frame's number.
            actions.Print(*level, frame);

            vexo::lib3d::material::precache_step(vexo::GetTicks(), kPrecacheBudget);
            if (hardware.start_frame()) {
                // Only the first layer clears the picture; a later clear would wipe out the layers
                // already drawn beneath it.
                bool first = true;
                for (const char* layer : {"Background", "GameField", "Default"}) {
                    vexo::lib3d::node::Camera* camera =
                        site.Camera(std::string(layer) == "GameField" ? "GameFieldCamera" : "Default");
                    vexo::lib3d::hard::RenderList list;
                    list.clear();
                    list.clear_flag = first;
                    list.clear_color = vexo::Color(0, 0, 0, 1);
                    camera->render(&hardware, list, site.Layer(layer));
                    hardware.render(list, &hardware);
                    first = false;
                }
                hardware.end_frame();
            }
            // Measured from the start of the frame, so the time spent working is part of the
            // 16.667 ms. A frame that took longer does not sleep.
            std::this_thread::sleep_until(now + kFrame);
        }
        level.reset();
    } catch (const vexo::Gluck& error) {
        // Pushes out the event lines before the error is written to the other stream.
        std::fflush(stdout);
        std::fprintf(stderr, "levelstep: %s: %s\n", error.place.c_str(), error.description.c_str());
        status = 1;
    }
    LevelServices::Install(nullptr);
    std::fflush(stdout);
    // The level and its site ended with the try block, so the services are released only after
    // them.
    close();
    return status;
}

} // namespace levelstep_play
