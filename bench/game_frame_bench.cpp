// One frame of the real game: the game's application over the build's data
// package in a 1024 x 768 window (an X display; Xvfb will do), its game
// screen playing a level, the frame as the main loop runs it (messages, the
// update of a fixed 1/60 s step, drawing and presenting; the game's random
// generator seeded with 46), timed as the main thread's processor time.
//
// Everything is measured twice, each time in a process of its own pinned
// (sched_setaffinity, before any OpenGL) to the first one and then the first
// two of the cores the benchmark may use. On Mesa's software renderer this
// is what tells the two costs apart: on one core the renderer starts no
// threads, so the main thread also fills every pixel; on two cores the
// filling moves to the renderer's threads and the main thread's time is the
// engine's own work (the walk, the batches, the update, the calls into
// OpenGL).
//
// - BM_GameFrame: the night level of bench/data/night_level.xml (82 shapes
//   placed by the file: three monsters under a floor of candies, the demo's
//   level 5 as it once stood), nobody playing. The benchmark keeps the level
//   as its own fixture (bench/support/night_level.h), so that its figures
//   compare across changes of the demo's levels; it plays under a catalogue
//   number whose tutorial shows no hint. Counters: "ms_per_frame_1core" and
//   "ms_per_frame_2cores" (the main thread's processor time per frame, the
//   mean over 600 frames), "x_reference_1core" and "x_reference_2cores"
//   (goals: at most 1.1 and at most 2.0) with "ms_reference_1core",
//   "ms_reference_2cores", "ms_game_1core" and "ms_game_2cores" they come
//   from.
//
//   The reference, measured in the same run in turns with the game's frames:
//   a plain program without the engine, its own OpenGL 3.3 context on the
//   game's window, drawing the night level's screen as the game lays it
//   out. Every frame it gathers the window's events, as the game's frame does. It
//   copies the night level's Box2D world (the same bodies, radii, fixtures
//   and joints) into a raw Box2D world and every frame steps it (the game's
//   step and iterations), then draws, back to front: the night background
//   stretched to the window (a 256 x 192 picture, point-sampled), 28
//   firefly particles added in (source alpha, one), the four water strips
//   (2048 x 96 each, tinted, at opacities 0.7 to 1, point-sampled), the
//   links (one two-coloured strip per distance joint, from centre to centre
//   at the game's thickness) and the candies (a 70 x 70 frame each, at its
//   size) from one 512 x 512 atlas laid out as the game's, the two walls
//   (64 px wide, half of each inside the window), the heads-up display's
//   five pictures (two 56 x 56 buttons, three bars) point-sampled and its
//   three short texts (seven glyphs) and monster icon filtered; then it
//   swaps the window. It writes
//   every vertex into one buffer a frame and draws in eight draws, with
//   alpha blending as the game blends (its median frame is "ms_reference";
//   "ms_game" is the game's median frame in the same turns, "x_reference"
//   their ratio).
//
//   The other counters are those of the two-core run (of the one-core run
//   where only one core may be used): "ms_per_frame", "ms_reference",
//   "ms_game", "x_reference", "x_reference_uncached" (the game's frame with
//   the Direct3D layer's record of OpenGL's state switched off: every state
//   and uniform set at every draw), "empty_ms_per_frame" (the same screen
//   over a level without shapes, measured first) and "x_empty" (the full
//   frame against it), "shapes", "reference_candies", "reference_links".
//   Per game frame, from the device's own counters: "draws", "vertices",
//   "program_changes", "texture_changes", "upload_bytes" (vertex and index
//   data handed to OpenGL), "target_changes", "read_backs" and
//   "present_copies" (back buffers copied to the window); the same over the
//   empty level as "empty_draws", ...
//
// GAME_FRAME_BREAKDOWN=1 prints, in the two-core run, which nodes the
// frame's draws come from.
//
// GAME_FRAME_CALLGRIND=N profiles N game frames of the full level instead of
// measuring, under valgrind's callgrind, whose instruction counts hold on a
// busy machine:
//
//   GAME_FRAME_CALLGRIND=60 valgrind --tool=callgrind --instr-atstart=no
//       --separate-threads=yes build/bench/game_frame_bench
//
// (one command line).
//
// It runs in the benchmark's own process (no pinned children). The level
// starts with nothing drawn; 120 drawn frames then let the renderer compile
// what the frame draws, and only the N frames after them are instrumented
// (the main thread's profile is the file of thread 1). Sound plays on the
// virtual clock, advanced by one frame's worth of music per frame: with the
// real clock, a frame as slow as valgrind makes it would have to mix seconds
// of music. The device's counters over the N frames are printed.
//
// In a smoke run (VEXO_BENCH_SMOKE=1, bench/support/smoke.h) each
// measurement runs two frames where it would run hundreds.

#include <benchmark/benchmark.h>

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <box2d/box2d.h>
#include <sched.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GAME_FRAME_HAS_CALLGRIND 1
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/support/box2d_copy.h"
#include "bench/support/child_process.h"
#include "bench/support/level_text.h"
#include "bench/support/night_level.h"
#include "bench/support/perf_control.h"
#include "bench/support/plain_gl.h"
#include "bench/support/smoke.h"
#include "bench/support/user_folders.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/dsound/test_hooks.h"
#include "platform/win32/user.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/TibboLumoApplication.h"
#include "sources/Game/TibboLumoEnvironment.h"
#include "tests/support/data_package.h"
#include "tests/support/game_app.h"
#include "tests/support/probe_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/environment.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/physics/world.h"
#include "vexo/random.h"
#include "vexo/resource/provider.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;
constexpr unsigned kSeed = 46;
using bench_support::kNightShapes;
using bench_support::NumbersWithoutTutorial;
// Frames timed against the reference, and for ms_per_frame.
const int kReferenceFrames = bench_support::Rounds(240, 2);
const int kTimedFrames = bench_support::Rounds(600, 2);
// Frames let run before a measurement, and counted for the device's counters.
const int kSettleFrames = bench_support::Rounds(60);
const int kCountedFrames = bench_support::Rounds(120, 2);
// Frames of sound (22050 Hz) in one step of the game.
constexpr std::size_t kSoundFramesPerStep = 22050 / 60;
// Drawn frames before a profile, while the renderer compiles its variants.
constexpr int kProfileWarmFrames = 120;

// The level without shapes the reference plays: the same field, no cannons.
const std::string kEmptyLevel = bench_support::FieldLevelText("", bench_support::LevelProperty("levelType", "Night"));

// Seconds of processor time the calling thread has used.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The levels' profiles of the game being started (see OnStartupStep).
LevelProfile* g_emptyProfile = nullptr;
LevelProfile* g_nightProfile = nullptr;

// Once the profile is read and before the first screen starts: the game's
// random generator seeded, the benchmark's levels given their numbers.
void OnStartupStep(const char* step)
{
    if (std::string(step) != "RandomSeeded")
        return;
    vexo::SeedRand(kSeed);
    const std::vector<int> numbers = NumbersWithoutTutorial();
    if (numbers.size() >= 2 && g_emptyProfile && g_nightProfile) {
        g_emptyProfile->number = numbers[0];
        g_nightProfile->number = numbers[1];
    }
}

// The user folders of the measuring process of that id.
std::filesystem::path HomeOf(pid_t process)
{
    return std::filesystem::temp_directory_path() / ("game_frame_bench." + std::to_string(process));
}

// The game's resources with the empty and the night level in front of them.
std::unique_ptr<vexo::resource::ResourceProvider> BenchResources()
{
    auto memory = std::make_unique<xmltest::MemoryProvider>();
    memory->files["data/levels/bench_empty.xml"] = kEmptyLevel;
    memory->files[bench_support::kNightLevelFile] = bench_support::NightLevelText();
    bench_support::HideTutorialHints(memory->files);
    return vexo::resource::PriorityProvider::Create(std::move(memory), test_support::GameResources());
}

// The game, its own user folders, the screen's level.
struct Game {
    Game()
    {
        const std::filesystem::path home = HomeOf(getpid());
        bench_support::UseUserFolders(home);
        test_support::UseInjectedInputOnly();
        EnvironmentImpl::SetInstance(new TibboLumoEnvironment());
        TibboLumoApplication::SetStepHook(&OnStartupStep);
        empty.fileName = "bench_empty";
        night.fileName = bench_support::kNightLevelName;
        GameScreen::currentLevel = &empty;
        app = std::make_unique<test_support::GameApp>("game_frame_bench", "tibbolumo", kWidth, kHeight,
                                                      &BenchResources);
        test_support::ShowAtClientSize(app->Handle(), kWidth, kHeight);
        g_emptyProfile = &empty;
        g_nightProfile = &night;
        app->Initialize();
        g_emptyProfile = nullptr;
        g_nightProfile = nullptr;
    }

    // Both levels have a catalogue number whose tutorial shows no hint.
    bool HasNumbers() const { return empty.number != 0 && night.number != 0; }

    void Frame()
    {
        test_support::DispatchMessages();
        app->Update(kStep);
        app->DrawFrame();
        if (advanceSound)
            platform::dsound_test::Advance(kSoundFramesPerStep);
    }

    GameScreen* Screen()
    {
        game::Root* root = app->GetRoot();
        game::BaseScreen* screen = root ? root->GetSwitcher().GetCurrentScreen() : nullptr;
        return screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    }

    // Frames until the game screen plays the level of that number (false
    // after three minutes: the screen starts once its pictures are loaded,
    // which a busy machine slows down).
    bool WaitForLevel(int number)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (std::chrono::steady_clock::now() < deadline) {
            GameScreen* screen = Screen();
            if (screen && screen->IsStarted() && screen->GetLevel() && screen->GetLevel()->GetNumber() == number)
                return true;
            Frame();
        }
        return false;
    }

    LevelProfile empty;
    LevelProfile night;
    std::unique_ptr<test_support::GameApp> app;
    // Sound on the virtual clock, one step's worth of it mixed per frame.
    bool advanceSound = false;
};

// ---- The reference: raw Box2D and plain OpenGL ----

// Pictures of 0xAARRGGBB words, row 0 at the top.
using bench_support::Argb;

// Opaque inside a disc of that radius around (cx, cy), fading over two
// pixels at its rim.
float Disc(float x, float y, float cx, float cy, float radius)
{
    const float dx = x - cx;
    const float dy = y - cy;
    return std::clamp((radius - std::sqrt(dx * dx + dy * dy)) / 2.0f, 0.0f, 1.0f);
}

// The candies' atlas as the game's: 512 x 512 storage whose 490 x 420 hold
// 42 candy frames of 70 x 70 (discs, opaque inside, fading at their rims)
// in seven columns, and below them the link frame of 65 x 16 (white, opaque
// along its middle line, fading towards its long edges).
constexpr int kAtlasSize = 512;
constexpr int kCandyFrame = 70;
constexpr int kCandyFrames = 42;
constexpr int kLinkTop = 420;
constexpr int kLinkWidth = 65;
constexpr int kLinkHeight = 16;

std::vector<std::uint32_t> CandyAtlas()
{
    std::vector<std::uint32_t> argb(kAtlasSize * kAtlasSize, 0u);
    for (int frame = 0; frame < kCandyFrames; ++frame) {
        const int left = (frame % 7) * kCandyFrame;
        const int top = (frame / 7) * kCandyFrame;
        for (int y = 0; y < kCandyFrame; ++y)
            for (int x = 0; x < kCandyFrame; ++x)
                argb[static_cast<std::size_t>((top + y) * kAtlasSize + left + x)] =
                    Argb(Disc(static_cast<float>(x), static_cast<float>(y), 34.5f, 34.5f, 33.0f), 90 + frame * 4,
                         60 + y * 2, 200 - x * 2);
    }
    for (int y = 0; y < kLinkHeight; ++y)
        for (int x = 0; x < kLinkWidth; ++x)
            argb[static_cast<std::size_t>((kLinkTop + y) * kAtlasSize + x)] =
                Argb(1.0f - std::fabs(static_cast<float>(y) - 7.5f) / 8.0f, 255, 255, 255);
    return argb;
}

// 256 x 192, opaque: the night sky, darker at the top.
std::vector<std::uint32_t> BackgroundPicture()
{
    std::vector<std::uint32_t> argb(256 * 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            argb[static_cast<std::size_t>(y * 256 + x)] = Argb(1.0f, 10 + y / 4, 12 + y / 5, 46 + y / 3 + x % 3);
    return argb;
}

// 32 x 32: a soft glint.
std::vector<std::uint32_t> GlintPicture()
{
    std::vector<std::uint32_t> argb(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = std::fabs(static_cast<float>(x) - 15.5f);
            const float dy = std::fabs(static_cast<float>(y) - 15.5f);
            const float glow = std::clamp(1.0f - (dx * dy + dx + dy) / 40.0f, 0.0f, 1.0f);
            argb[static_cast<std::size_t>(y * 32 + x)] = Argb(glow, 255, 255, 200);
        }
    return argb;
}

// 256 x 128: water, its waves' crests transparent above.
std::vector<std::uint32_t> WaterPicture()
{
    std::vector<std::uint32_t> argb(256 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            const float crest = 12.0f + 8.0f * std::sin(static_cast<float>(x) * 6.2831853f / 64.0f);
            const float alpha = std::clamp((static_cast<float>(y) - crest) / 3.0f, 0.0f, 1.0f);
            argb[static_cast<std::size_t>(y * 256 + x)] = Argb(alpha, 40 + y / 4, 120 + y / 2, 200);
        }
    return argb;
}

// 512 x 144: the bar (512 x 48, rounded) at the top, the two round buttons
// (88 x 88) below it.
std::vector<std::uint32_t> HudPicture()
{
    std::vector<std::uint32_t> argb(512 * 144, 0u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 512; ++x) {
            // Round ends: the distance to the bar's middle line, ended 24 px in.
            const float inside = Disc(static_cast<float>(x), static_cast<float>(y),
                                      static_cast<float>(std::clamp(x, 24, 487)), 23.5f, 24.0f);
            argb[static_cast<std::size_t>(y * 512 + x)] = Argb(inside * 0.85f, 30, 40 + y, 90);
        }
    for (int button = 0; button < 2; ++button)
        for (int y = 0; y < 88; ++y)
            for (int x = 0; x < 88; ++x)
                argb[static_cast<std::size_t>((48 + y) * 512 + button * 88 + x)] =
                    Argb(Disc(static_cast<float>(x), static_cast<float>(y), 43.5f, 43.5f, 44.0f), 240, 180 - y,
                         60 + button * 100);
    return argb;
}

// 128 x 128: eleven glyphs (digits and a slash, 24 x 32 each) in the top
// rows, the monster icon (64 x 64) at the bottom right.
std::vector<std::uint32_t> GlyphPicture()
{
    std::vector<std::uint32_t> argb(128 * 128, 0u);
    for (int glyph = 0; glyph < 11; ++glyph) {
        const int left = (glyph % 5) * 24;
        const int top = (glyph / 5) * 32;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 24; ++x) {
                const float ring = Disc(static_cast<float>(x), static_cast<float>(y), 11.5f, 15.5f, 11.0f) -
                                   Disc(static_cast<float>(x), static_cast<float>(y), 11.5f, 15.5f, 6.0f + glyph % 3);
                argb[static_cast<std::size_t>((top + y) * 128 + left + x)] = Argb(ring, 255, 250, 230);
            }
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            argb[static_cast<std::size_t>((64 + y) * 128 + 64 + x)] =
                Argb(Disc(static_cast<float>(x), static_cast<float>(y), 31.5f, 31.5f, 30.0f), 170, 60 + y, 200);
    return argb;
}

class ReferenceScreen {
public:
    // Copies the bodies (with their fixtures and masses) and the distance
    // joints of source; links are linkThickness pixels thick. Makes its own
    // context on window and gives the one that was current back.
    ReferenceScreen(b2World& source, float pixelsInMeter, int velocityIterations, int positionIterations,
                    float linkThickness, SDL_Window* window)
        : m_world(source.GetGravity()), m_pixels(pixelsInMeter), m_velocity(velocityIterations),
          m_position(positionIterations), m_link_thickness(linkThickness), m_window(window)
    {
        copy_world(source);
        place_particles();
        m_ok = m_context.open(window) && m_gl.load() && make_program() && make_textures();
        if (m_ok)
            bench_support::MakeVertexArray(m_gl, sizeof(Vertex),
                                           {{0, 2, GL_FLOAT, GL_FALSE, 0},
                                            {1, 2, GL_FLOAT, GL_FALSE, 8},
                                            {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16}},
                                           kWidth, kHeight);
        m_context.give_back();
    }

    bool ok() const { return m_ok; }
    std::size_t candies() const { return m_candies.size(); }
    std::size_t links() const { return m_links.size(); }
    void make_current() { m_context.make_current(); }

    // One frame: the window's events gathered (left queued for the game,
    // whose frame takes them), a step, the moving layers moved, every
    // layer's vertices written and uploaded at once, eight draws, the window
    // swapped.
    void frame()
    {
        SDL_PumpEvents();
        m_world.Step(kStep, m_velocity, m_position);
        move_layers();
        m_vertices.clear();
        Layers at;

        at.background = m_vertices.size();
        rectangle(0, 0, kWidth, kHeight, 0, 0, 1, 1, kOpaque);

        at.particles = m_vertices.size();
        for (const Particle& p : m_particles)
            rectangle(p.x - p.size, p.y - p.size, p.x + p.size, p.y + p.size, 0, 0, 1, 1, p.colour);

        at.water = m_vertices.size();
        for (const WaterStrip& strip : m_water)
            rectangle(strip.x, strip.y, strip.x + 2048.0f, strip.y + 96.0f, 0, 0, 1, 1, strip.colour);

        // A link spans the two candies' centres at the game's thickness.
        at.links = m_vertices.size();
        constexpr float kAtlas = kAtlasSize;
        for (std::size_t i = 0; i < m_links.size(); ++i) {
            const b2Vec2 a = m_links[i]->GetBodyA()->GetPosition();
            const b2Vec2 b = m_links[i]->GetBodyB()->GetPosition();
            const float dx = (b.x - a.x) * m_pixels;
            const float dy = (b.y - a.y) * m_pixels;
            const float length = std::max(std::sqrt(dx * dx + dy * dy), 1e-3f);
            const std::uint32_t first = kColours[i % 5];
            const std::uint32_t second = kColours[(i + 2) % 5];
            quad((a.x + b.x) * 0.5f * m_pixels, (a.y + b.y) * 0.5f * m_pixels, length * 0.5f, m_link_thickness * 0.5f,
                 dx / length, dy / length, 0.0f, kLinkTop / kAtlas, kLinkWidth / kAtlas,
                 (kLinkTop + kLinkHeight) / kAtlas, first, second);
        }

        // Each candy shows its 70 x 70 frame at its size (the game's candies
        // do not turn).
        at.candies = m_vertices.size();
        for (std::size_t i = 0; i < m_candies.size(); ++i) {
            const auto& [body, radius] = m_candies[i];
            const b2Vec2 p = body->GetPosition();
            const int frame = static_cast<int>(i % kCandyFrames);
            const float u0 = static_cast<float>((frame % 7) * kCandyFrame) / kAtlas;
            const float v0 = static_cast<float>((frame / 7) * kCandyFrame) / kAtlas;
            quad(p.x * m_pixels, p.y * m_pixels, radius, radius, 1.0f, 0.0f, u0, v0, u0 + kCandyFrame / kAtlas,
                 v0 + kCandyFrame / kAtlas, kOpaque, kOpaque);
        }

        // The walls: a flat colour (an opaque texel of the link frame's middle line).
        at.walls = m_vertices.size();
        const float opaqueU = 32.5f / kAtlas;
        const float opaqueV = (kLinkTop + 7.5f) / kAtlas;
        for (const float x : {0.0f, static_cast<float>(kWidth)})
            rectangle(x - 32.0f, 0, x + 32.0f, kHeight, opaqueU, opaqueV, opaqueU, opaqueV, m_wall);

        // The heads-up display along the top (centres at y = 732).
        at.hud = m_vertices.size();
        for (const auto& [x, button] : {std::pair{318.0f, 0}, std::pair{378.0f, 1}})
            centred(x, 732, 56, 56, static_cast<float>(button) * 88.0f / 512.0f, 48.0f / 144.0f,
                    static_cast<float>(button + 1) * 88.0f / 512.0f, 1.0f);
        for (const auto& [x, width, height] : {std::tuple{150.0f, 240.0f, 44.0f}, std::tuple{512.0f, 120.0f, 44.0f},
                                               std::tuple{860.0f, 260.0f, 48.0f}})
            centred(x, 732, width, height, 0, 0, 1, 48.0f / 144.0f);

        // The score "0", the time "0.0" and the monsters "0/5"; the icon.
        at.texts = m_vertices.size();
        for (const auto& [x, glyph] : {std::pair{150.0f, 0}, std::pair{496.0f, 0}, std::pair{512.0f, 10},
                                       std::pair{528.0f, 0}, std::pair{880.0f, 0}, std::pair{896.0f, 10},
                                       std::pair{912.0f, 5}}) {
            const float u = static_cast<float>((glyph % 5) * 24) / 128.0f;
            const float v = static_cast<float>((glyph / 5) * 32) / 128.0f;
            centred(x, 732, 24, 32, u, v, u + 24.0f / 128.0f, v + 32.0f / 128.0f);
        }
        centred(748, 736, 56, 56, 0.5f, 0.5f, 1, 1);
        const std::size_t end = m_vertices.size();

        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        m_gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                        m_vertices.data(), GL_STREAM_DRAW);
        draw(m_background, at.background, at.particles);
        m_gl.blendFunc(GL_SRC_ALPHA, GL_ONE);
        draw(m_glint, at.particles, at.water);
        m_gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw(m_water_texture, at.water, at.links);
        draw(m_candy_texture, at.links, at.candies);
        draw(m_candy_texture, at.candies, at.walls);
        draw(m_candy_texture, at.walls, at.hud);
        draw(m_hud, at.hud, at.texts);
        draw(m_glyphs, at.texts, end);
        SDL_GL_SwapWindow(m_window);
    }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint32_t colour; // R, G, B, A bytes
    };
    // Where each layer's vertices start.
    struct Layers {
        std::size_t background, particles, water, links, candies, walls, hud, texts;
    };
    struct Particle {
        float x, y, vx, vy, size;
        std::uint32_t colour;
    };
    struct WaterStrip {
        float x, y, speed;
        std::uint32_t colour;
    };
    static constexpr std::uint32_t kOpaque = 0xFFFFFFFFu;
    static constexpr std::uint32_t kColours[5] = {0xFF3030E0u, 0xFF30E030u, 0xFFE03030u, 0xFF30E0E0u, 0xFFE030E0u};

    // Vertex colour bytes R, G, B, A of floats.
    static std::uint32_t Rgba(float r, float g, float b, float a)
    {
        const auto byte = [](float f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
        return byte(a) << 24 | byte(b) << 16 | byte(g) << 8 | byte(r);
    }

    // The fireflies: 28 of 12 to 28 px over the field, drifting.
    void place_particles()
    {
        std::uint32_t seed = 46;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < 28; ++i)
            m_particles.push_back({32.0f + next() * 960.0f, 64.0f + next() * 640.0f, next() * 36.0f - 18.0f,
                                   next() * 36.0f - 18.0f, 6.0f + next() * 8.0f, Rgba(0.8f, 1.0f, 0.4f, next())});
        // Water strips, back to front: the level's ambient tint, opacities
        // 0.7 to 1, 96 px tall, each 2048 px wide and sliding left.
        const float xs[4] = {-96.0f, -320.0f, -160.0f, -448.0f};
        for (int k = 0; k < 4; ++k)
            m_water.push_back({xs[k], 38.0f - 16.0f * static_cast<float>(k), (static_cast<float>(k) * 0.023f + 0.031f) * 960.0f,
                               Rgba(0.55f, 0.6f, 0.85f, 0.7f + 0.1f * static_cast<float>(k))});
    }

    void move_layers()
    {
        for (Particle& p : m_particles) {
            p.x += p.vx * kStep;
            p.y += p.vy * kStep;
            if (p.x < 32.0f || p.x > 992.0f)
                p.vx = -p.vx;
            if (p.y < 64.0f || p.y > 704.0f)
                p.vy = -p.vy;
        }
        for (WaterStrip& strip : m_water) {
            strip.x -= strip.speed * kStep;
            if (strip.x < -512.0f)
                strip.x += 512.0f;
        }
    }

    void draw(GLuint texture, std::size_t first, std::size_t end)
    {
        m_gl.bindTexture(GL_TEXTURE_2D, texture);
        m_gl.drawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(end - first));
    }

    // The rectangle x0..x1, y0..y1 (y up) showing the picture's part
    // u0..u1, v0..v1 (v down), tinted.
    void rectangle(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   std::uint32_t colour)
    {
        const Vertex corners[4] = {{x0, y0, u0, v1, colour}, {x0, y1, u0, v0, colour}, {x1, y1, u1, v0, colour},
                                   {x1, y0, u1, v1, colour}};
        for (int c : {0, 1, 2, 2, 3, 0})
            m_vertices.push_back(corners[c]);
    }

    void centred(float x, float y, float width, float height, float u0, float v0, float u1, float v1)
    {
        rectangle(x - width / 2, y - height / 2, x + width / 2, y + height / 2, u0, v0, u1, v1, kOpaque);
    }

    // A quad centred at (x, y), half-sizes (hx, hy), its x axis along
    // (cx, sx), showing the picture's part u0..u1, v0..v1 (v down), its left
    // end coloured left and its right end right.
    void quad(float x, float y, float hx, float hy, float cx, float sx, float u0, float v0, float u1, float v1,
              std::uint32_t left, std::uint32_t right)
    {
        static constexpr float kX[6] = {-1, -1, 1, 1, -1, 1};
        static constexpr float kY[6] = {-1, 1, 1, -1, -1, 1};
        for (int c = 0; c < 6; ++c) {
            const float lx = kX[c] * hx;
            const float ly = kY[c] * hy;
            Vertex v;
            v.x = x + lx * cx - ly * sx;
            v.y = y + lx * sx + ly * cx;
            v.u = kX[c] < 0 ? u0 : u1;
            v.v = kY[c] < 0 ? v1 : v0;
            v.colour = kX[c] < 0 ? left : right;
            m_vertices.push_back(v);
        }
    }

    void copy_world(b2World& source)
    {
        const bench_support::WorldCopy copy = bench_support::CopyWorld(source, m_world, bench_support::Motion::Copied);
        for (const auto& [body, copied] : copy.bodies) {
            float radius = 0.0f;
            for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
                if (fixture->GetType() == b2Shape::e_circle)
                    radius = fixture->GetShape()->m_radius * m_pixels;
            if (body->GetType() == b2_dynamicBody && radius > 0.0f)
                m_candies.emplace_back(copied, radius);
        }
        for (const auto& [original, joint] : copy.joints)
            m_links.push_back(joint);
    }

    bool make_program()
    {
        return bench_support::BuildWindowProgram(
                   m_gl, bench_support::MakeWindowShaders(2, bench_support::Tint::PerVertex), kWidth, kHeight) != 0;
    }

    bool make_textures()
    {
        struct Picture {
            GLuint* texture;
            int width, height;
            std::vector<std::uint32_t> argb;
            GLint filter;
        };
        const Picture pictures[] = {
            {&m_candy_texture, kAtlasSize, kAtlasSize, CandyAtlas(), GL_LINEAR},
            {&m_background, 256, 192, BackgroundPicture(), GL_NEAREST},
            {&m_glint, 32, 32, GlintPicture(), GL_LINEAR},
            {&m_water_texture, 256, 128, WaterPicture(), GL_NEAREST},
            {&m_hud, 512, 144, HudPicture(), GL_NEAREST},
            {&m_glyphs, 128, 128, GlyphPicture(), GL_LINEAR},
        };
        for (const Picture& p : pictures) {
            *p.texture = bench_support::MakePictureTexture(m_gl, p.width, p.height, p.argb.data(), p.filter);
            if (*p.texture == 0)
                return false;
        }
        return true;
    }

    b2World m_world;
    float m_pixels;
    int m_velocity;
    int m_position;
    float m_link_thickness;
    std::vector<std::pair<b2Body*, float>> m_candies;
    std::vector<b2DistanceJoint*> m_links;
    std::vector<Particle> m_particles;
    std::vector<WaterStrip> m_water;
    const std::uint32_t m_wall = Rgba(0.45f, 0.3f, 0.2f, 1.0f);
    std::vector<Vertex> m_vertices;
    SDL_Window* m_window;
    bench_support::WindowContext m_context;
    bool m_ok = false;
    bench_support::PlainGl m_gl;
    GLuint m_candy_texture = 0;
    GLuint m_background = 0;
    GLuint m_glint = 0;
    GLuint m_water_texture = 0;
    GLuint m_hud = 0;
    GLuint m_glyphs = 0;
};

using Counters = std::map<std::string, double>;

// The device's counters over frames game frames, per frame, under prefix.
template <class Frame>
void CountFrames(Counters& counters, IDirect3DDevice9* device, const std::string& prefix, int frames, Frame frame)
{
    if (!device)
        return;
    platform::d3d9_test::ResetCounters(device);
    for (int i = 0; i < frames; ++i)
        frame();
    const platform::d3d9_test::DeviceCounters c = platform::d3d9_test::GetCounters(device);
    const double n = frames;
    counters[prefix + "draws"] = static_cast<double>(c.draws) / n;
    counters[prefix + "vertices"] = static_cast<double>(c.vertices) / n;
    counters[prefix + "program_changes"] = static_cast<double>(c.programChanges) / n;
    counters[prefix + "texture_changes"] = static_cast<double>(c.textureChanges) / n;
    counters[prefix + "upload_bytes"] = static_cast<double>(c.bufferBytes) / n;
    counters[prefix + "target_changes"] = static_cast<double>(c.targetChanges) / n;
    counters[prefix + "read_backs"] = static_cast<double>(c.readBacks) / n;
    counters[prefix + "present_copies"] = static_cast<double>(c.presentCopies) / n;
}

// With GAME_FRAME_BREAKDOWN set: where the frame's draws come from. Each
// visible node of the game screen's layers (to depth 3) is hidden for one
// drawing of the frame (no update runs meanwhile, so no node goes); what the
// drawing then lacks is printed (draws, program and texture changes, upload
// bytes).
template <class Frame>
void PrintBreakdown(game::BaseScreen& screen, IDirect3DDevice9* device, Frame frame)
{
    namespace hooks = platform::d3d9_test;
    const auto count = [&] {
        hooks::ResetCounters(device);
        frame();
        return hooks::GetCounters(device);
    };
    const hooks::DeviceCounters full = count();
    std::printf("frame: %lu draws, %lu program changes, %lu texture changes, %llu upload bytes\n", full.draws,
                full.programChanges, full.textureChanges, full.bufferBytes);
    const std::function<void(vexo::lib3d::node::Node&, const std::string&, int)> walk =
        [&](vexo::lib3d::node::Node& node, const std::string& path, int depth) {
            const std::vector<vexo::lib3d::node::Node*> children = node.get_children();
            for (vexo::lib3d::node::Node* child : children) {
                if (!child->Visibility.Get())
                    continue;
                const std::string name = path + "/" + child->Name.Get().GetName();
                child->Visibility.Set(false);
                const hooks::DeviceCounters without = count();
                child->Visibility.Set(true);
                const long draws = static_cast<long>(full.draws) - static_cast<long>(without.draws);
                if (draws <= 0)
                    continue;
                std::printf("%-60s %4ld draws %4ld programs %4ld textures %8lld bytes\n", name.c_str(), draws,
                            static_cast<long>(full.programChanges) - static_cast<long>(without.programChanges),
                            static_cast<long>(full.textureChanges) - static_cast<long>(without.textureChanges),
                            static_cast<long long>(full.bufferBytes) - static_cast<long long>(without.bufferBytes));
                if (depth < 3 && draws >= 2)
                    walk(*child, name, depth + 1);
            }
        };
    for (const char* layer : {"Background", "GameField", "Default", "Tutorial"})
        if (vexo::lib3d::node::Root* root = screen.FindNode(layer))
            walk(*root, layer, 1);
    std::fflush(stdout);
}

IDirect3DDevice9* GameDevice()
{
    const auto& hardwares = vexo::lib3d::hard::directx8::Creator::get_hardwares();
    return hardwares.empty() ? nullptr : hardwares.front()->get_device();
}

double Median(std::vector<double>& v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}


// How thick the game draws its links: a link node's picture height times its
// vertical scale (16 px at 1.3).
float LinkThickness(Game& game)
{
    game::BaseScreen* screen = game.app->GetRoot()->GetSwitcher().GetCurrentScreen();
    if (vexo::lib3d::node::Root* field = screen ? screen->FindNode("GameField") : nullptr)
        for (vexo::lib3d::node::Node* child : field->get_children())
            if (child->Name.Get().GetName() == "Link")
                return child->GetBounds().height * child->Scale.Get().y;
    return 16.0f * 1.3f;
}

// The empty level, as the game starts it. False, with the reason in
// `error`, when it does not start.
bool StartEmptyLevel(Game& game, std::string& error)
{
    if (!game.HasNumbers()) {
        error = "the catalogue has no two levels whose tutorial shows no hint to play the benchmark's levels under";
        return false;
    }
    if (!game.WaitForLevel(game.empty.number)) {
        error = "the empty level did not start";
        return false;
    }
    return true;
}

// The night level, by the game screen's own restart, with every shape its
// file places. Null, with the reason in `error`, when it does not start or
// lacks shapes.
const Level* StartNightLevel(Game& game, std::string& error)
{
    GameScreen::currentLevel = &game.night;
    game.app->GetRoot()->GetSwitcher().Exit("Restart");
    if (!game.WaitForLevel(game.night.number)) {
        error = "the night level did not start";
        return nullptr;
    }
    const Level& night = *game.Screen()->GetLevel();
    if (night.GetShapes().size() != kNightShapes) {
        error = "the night level holds " + std::to_string(night.GetShapes().size()) + " shapes, not the " +
                std::to_string(kNightShapes) + " of bench/data/night_level.xml";
        return nullptr;
    }
    if (night.GetTutorial()) {
        error = "the night level shows a tutorial";
        return nullptr;
    }
    return &night;
}

// The game's frame against the reference, in this process (pinned by the
// caller); with breakdown, where the draws come from is printed. Answers false with the reason in `error` when something did not
// start.
bool MeasureGameFrame(Counters& counters, std::string& error, bool breakdown)
{
    Game game;
    if (!StartEmptyLevel(game, error))
        return false;
    for (int i = 0; i < kSettleFrames; ++i)
        game.Frame();
    CountFrames(counters, GameDevice(), "empty_", kSettleFrames, [&] { game.Frame(); });
    const double emptyStart = ThreadSeconds();
    for (int i = 0; i < kReferenceFrames; ++i)
        game.Frame();
    const double emptyMs = (ThreadSeconds() - emptyStart) * 1000.0 / kReferenceFrames;

    const Level* full = StartNightLevel(game, error);
    if (!full)
        return false;
    const std::size_t shapes = full->GetShapes().size();

    CountFrames(counters, GameDevice(), "", kCountedFrames, [&] { game.Frame(); });
    if (breakdown && GameDevice())
        PrintBreakdown(*game.app->GetRoot()->GetSwitcher().GetCurrentScreen(), GameDevice(),
                       [&] { game.app->DrawFrame(); });

    // The reference, on the game's window, in turns with the game's frames;
    // each program's context is made current outside the timing.
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext gameContext = SDL_GL_GetCurrentContext();
    const Level& level = *game.Screen()->GetLevel();
    b2World* world = nullptr;
    for (const auto& shape : level.GetShapes())
        if (shape->GetBody())
            world = shape->GetBody()->GetWorld();
    if (!world || !window || !gameContext) {
        error = "no Box2D world or no current window";
        return false;
    }
    {
        const physics::World& physicsWorld = level.GetWorld();
        ReferenceScreen reference(*world, physicsWorld.GetPixelsInMeter(), physicsWorld.GetVelocityIterations(),
                                  physicsWorld.GetPositionIterations(), LinkThickness(game), window);
        if (!reference.ok()) {
            error = "the reference has no OpenGL 3.3 context";
            return false;
        }
        std::vector<double> referenceMs;
        std::vector<double> gameMs;
        std::vector<double> uncachedMs;
        for (int i = 0; i < kReferenceFrames; ++i) {
            reference.make_current();
            const double t0 = ThreadSeconds();
            reference.frame();
            const double t1 = ThreadSeconds();
            SDL_GL_MakeCurrent(window, gameContext);
            const double t2 = ThreadSeconds();
            game.Frame();
            const double t3 = ThreadSeconds();
            // The game's frame again with the device's record of GL's state
            // switched off (what it saves).
            platform::d3d9_test::SetStateCacheEnabled(false);
            const double t4 = ThreadSeconds();
            game.Frame();
            const double t5 = ThreadSeconds();
            platform::d3d9_test::SetStateCacheEnabled(true);
            referenceMs.push_back((t1 - t0) * 1000.0);
            gameMs.push_back((t3 - t2) * 1000.0);
            uncachedMs.push_back((t5 - t4) * 1000.0);
        }
        const double ms_reference = Median(referenceMs);
        const double ms_game = Median(gameMs);
        const double ms_uncached = Median(uncachedMs);
        counters["ms_reference"] = ms_reference;
        counters["ms_game"] = ms_game;
        counters["x_reference"] = ms_reference > 0.0 ? ms_game / ms_reference : 0.0;
        counters["x_reference_uncached"] = ms_reference > 0.0 ? ms_uncached / ms_reference : 0.0;
        counters["reference_candies"] = static_cast<double>(reference.candies());
        counters["reference_links"] = static_cast<double>(reference.links());
    }
    SDL_GL_MakeCurrent(window, gameContext);

    double spent = 0.0;
    {
        const bench_support::PerfWindow profiled;
        for (int i = 0; i < kTimedFrames; ++i) {
            const double start = ThreadSeconds();
            game.Frame();
            spent += ThreadSeconds() - start;
        }
    }
    const double ms = spent * 1000.0 / kTimedFrames;
    counters["ms_per_frame"] = ms;
    counters["empty_ms_per_frame"] = emptyMs;
    counters["x_empty"] = emptyMs > 0.0 ? ms / emptyMs : 0.0;
    counters["shapes"] = static_cast<double>(shapes);
    game.app->RequestExit();
    game.Frame();
    return true;
}

// GAME_FRAME_CALLGRIND: `frames` frames of the full level, instrumented
// for callgrind (see the top of this file). Answers false with the reason in
// `error` when something did not start.
bool ProfileGameFrames(int frames, std::string& error)
{
#ifndef GAME_FRAME_HAS_CALLGRIND
    (void)frames;
    error = "built without valgrind's callgrind.h";
    return false;
#else
    platform::dsound_test::SetVirtualClock(true);
    Game game;
    game.advanceSound = true;
    IDirect3DDevice9* device = GameDevice();
    if (!device) {
        error = "no Direct3D device";
        return false;
    }
    platform::d3d9_test::SetDrawingSkipped(device, true);
    if (!StartEmptyLevel(game, error))
        return false;
    const Level* full = StartNightLevel(game, error);
    if (!full)
        return false;
    platform::d3d9_test::SetDrawingSkipped(device, false);
    for (int i = 0; i < kProfileWarmFrames; ++i)
        game.Frame();
    Counters counters;
    CountFrames(counters, device, "", frames, [&] {
        CALLGRIND_START_INSTRUMENTATION;
        game.Frame();
        CALLGRIND_STOP_INSTRUMENTATION;
    });
    std::printf("profiled %d frames of the night level (%zu shapes); per frame:", frames, full->GetShapes().size());
    for (const auto& [name, value] : counters)
        std::printf(" %s=%g", name.c_str(), value);
    std::printf("\n");
    std::fflush(stdout);
    game.app->RequestExit();
    game.Frame();
    return true;
#endif
}

// The cores this process may run on, in ascending order.
std::vector<int> AllowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cores.push_back(cpu);
    return cores;
}

// Threads of this process.
int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// MeasureGameFrame in a child process pinned to `cores` before it makes
// anything (Mesa's renderer sizes its thread pool by the cores it may use
// when it first starts, once a process). The child hands its counters
// back as "name value" lines, or one "error reason" line.
bool MeasurePinned(const std::vector<int>& cores, bool breakdown, Counters& counters, std::string& error)
{
    if (ThreadCount() != 1) {
        error = "the benchmark runs threads before it forks its measurement";
        return false;
    }
    const bench_support::ChildEnd end = bench_support::RunChild([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (const int core : cores)
            CPU_SET(core, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0)
            return std::string("error the process could not be pinned\n");
        std::string text;
        Counters measured;
        std::string failure;
        try {
            if (!MeasureGameFrame(measured, failure, breakdown))
                text = "error " + failure + "\n";
        } catch (const std::exception& exception) {
            measured.clear();
            text = std::string("error ") + exception.what() + "\n";
        }
        for (const auto& [name, value] : measured) {
            char line[160];
            std::snprintf(line, sizeof line, "%s %.17g\n", name.c_str(), value);
            text += line;
        }
        return text;
    });
    if (end.pid > 0) {
        std::error_code ignored;
        std::filesystem::remove_all(HomeOf(end.pid), ignored);
    }
    const std::string& text = end.figures;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        if (line.compare(0, space, "error") == 0) {
            error = line.substr(space + 1);
            return false;
        }
        counters[line.substr(0, space)] = std::strtod(line.c_str() + space + 1, nullptr);
    }
    if (!end.EndedWell() || counters.empty()) {
        error = "the measuring process ended without its figures: it " + end.Ending();
        return false;
    }
    return true;
}

void BM_GameFrame(benchmark::State& state)
{
    const std::vector<int> cores = AllowedCores();
    if (cores.empty()) {
        state.SkipWithError("no core to run on");
        return;
    }
    const bool twoCores = cores.size() >= 2;
    const bool breakdown = std::getenv("GAME_FRAME_BREAKDOWN") != nullptr;
    if (const char* profile = std::getenv("GAME_FRAME_CALLGRIND"); profile && *profile) {
        std::string error;
        if (!ProfileGameFrames(std::max(1, std::atoi(profile)), error)) {
            state.SkipWithError(("profile: " + error).c_str());
            return;
        }
        for (auto _ : state) {
        }
        return;
    }
    Counters one;
    Counters two;
    std::string error;
    if (!MeasurePinned({cores[0]}, breakdown && !twoCores, one, error)) {
        state.SkipWithError(("one core: " + error).c_str());
        return;
    }
    if (twoCores && !MeasurePinned({cores[0], cores[1]}, breakdown, two, error)) {
        state.SkipWithError(("two cores: " + error).c_str());
        return;
    }
    for (auto _ : state) {
    }
    for (const auto& [name, value] : twoCores ? two : one)
        state.counters[name] = value;
    for (const auto& [suffix, run] : {std::pair<const char*, Counters*>{"_1core", &one}, {"_2cores", &two}}) {
        if (run->empty())
            continue;
        for (const char* name : {"ms_per_frame", "x_reference", "ms_reference", "ms_game"})
            state.counters[std::string(name) + suffix] = (*run)[name];
    }
}
BENCHMARK(BM_GameFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
