// The game's peak memory against a plain program that holds the same
// textures, measured in the same run (an X display; Xvfb will do):
//
// - BM_MenuPeakMemory: the game's application over the build's data package
//   in a 1024 x 768 window, started on its main menu (the flow's "MainMenu"
//   entry, which loads the preloaded pictures, fonts and particles), once
//   the menu is shown with its pictures loaded and 60 frames more are drawn.
// - BM_LevelPeakMemory: the same started on the game screen playing the
//   night level of bench/data/night_level.xml (bench/support/night_level.h)
//   with the preloader made first, as a player who came through the menu
//   finds it, once the level is started with its pictures loaded and 60
//   frames more are drawn.
//
// Counters: "peak_mib" (the game's peak resident memory, getrusage's
// ru_maxrss), "reference_mib" (the reference's), "x_reference" (their
// ratio), "textures" and "texture_mib" (the game's live textures and the
// bytes of all their levels when it was measured), "texture_copy_mib" (the
// bytes of those levels the Direct3D layer held in memory beside the
// renderer's).
//
// The reference, run right after the game: a plain program without the
// engine (SDL and OpenGL 3.3 alone) that opens a window of the same size,
// makes the textures the game had then (sizes, pixel sizes, every mip level,
// with content) once, draws each of them once and swaps 60 times.
//
// Each figure comes from a process of its own, this program started again:
// `memory_bench --game menu|level` runs the game and prints "peak_kib N",
// "copy_bytes N" and one "texture WIDTH HEIGHT LEVELS BYTES_PER_PIXEL" line
// per live texture, or "error REASON"; `memory_bench --reference FILE`
// makes the textures of such lines in FILE and prints "peak_kib N".
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/benchmark_runner.h"
#include "bench/support/child_process.h"
#include "bench/support/night_level.h"
#include "bench/support/plain_gl.h"
#include "bench/support/user_folders.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "platform/d3d9/test_hooks.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Screens/MainMenuScreen.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/TibboLumoApplication.h"
#include "sources/Game/TibboLumoEnvironment.h"
#include "tests/support/data_package.h"
#include "tests/support/game_app.h"
#include "tests/support/probe_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/environment.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/resource/provider.h"

extern char** environ;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;
// Frames drawn once the screen is shown, before the figure is read.
constexpr int kShownFrames = 60;

// The process's peak resident memory so far, in KiB.
long PeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// ---- The game ----

LevelProfile* g_nightProfile = nullptr;

// Once the profile is read and before the first screen starts: the night
// level gets a catalogue number whose tutorial shows no hint.
void OnStartupStep(const char* step)
{
    if (std::string(step) != "RandomSeeded" || !g_nightProfile)
        return;
    const std::vector<int> numbers = bench_support::NumbersWithoutTutorial();
    if (!numbers.empty())
        g_nightProfile->number = numbers.front();
}

std::unique_ptr<vexo::resource::ResourceProvider> GameResources()
{
    auto memory = std::make_unique<xmltest::MemoryProvider>();
    memory->files[bench_support::kNightLevelFile] = bench_support::NightLevelText();
    bench_support::HideTutorialHints(memory->files);
    return vexo::resource::PriorityProvider::Create(std::move(memory), test_support::GameResources());
}

IDirect3DDevice9* GameDevice()
{
    const auto& hardwares = vexo::lib3d::hard::directx8::Creator::get_hardwares();
    return hardwares.empty() ? nullptr : hardwares.front()->get_device();
}

// Runs the game to the screen (`menu` or `level`) and prints its figures;
// the exit status.
int RunGame(const std::string& screen)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("memory_bench." + std::to_string(getpid()));
    bench_support::UseUserFolders(home);
    std::string error;
    {
        test_support::UseInjectedInputOnly();
        EnvironmentImpl::SetInstance(new TibboLumoEnvironment());
        LevelProfile night;
        night.fileName = bench_support::kNightLevelName;
        const bool level = screen == "level";
        if (level) {
            g_nightProfile = &night;
            TibboLumoApplication::SetStepHook(&OnStartupStep);
            GameScreen::currentLevel = &night;
        }
        test_support::GameApp app("memory_bench", "tibbolumo", kWidth, kHeight, &GameResources,
                                  level ? "Game" : "MainMenu");
        test_support::ShowAtClientSize(app.Handle(), kWidth, kHeight);
        app.Initialize();
        g_nightProfile = nullptr;
        if (level)
            Preloader::Create();
        const auto frame = [&app] {
            test_support::DispatchMessages();
            app.Update(kStep);
            app.DrawFrame();
        };
        // The screen shown with its pictures loaded (a busy machine slows
        // the loading down: three minutes at most).
        const auto shown = [&] {
            game::Root* root = app.GetRoot();
            game::BaseScreen* current = root ? root->GetSwitcher().GetCurrentScreen() : nullptr;
            if (!current || game::IsPrecachePending())
                return false;
            if (!level)
                return dynamic_cast<MainMenuScreen*>(current->GetBackend()) != nullptr;
            auto* game = dynamic_cast<GameScreen*>(current->GetBackend());
            return game && game->IsStarted() && game->GetLevel() &&
                   game->GetLevel()->GetShapes().size() == bench_support::kNightShapes;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (!shown() && std::chrono::steady_clock::now() < deadline)
            frame();
        if (!shown()) {
            error = level ? "the night level did not start with its 82 shapes" : "the main menu was not shown";
        } else {
            for (int i = 0; i < kShownFrames; ++i)
                frame();
            const long peak = PeakKib();
            IDirect3DDevice9* device = GameDevice();
            if (!device) {
                error = "no Direct3D device";
            } else {
                std::printf("peak_kib %ld\n", peak);
                std::printf("copy_bytes %llu\n", platform::d3d9_test::GetTextureCopyBytes(device));
                for (const platform::d3d9_test::TextureShape& t : platform::d3d9_test::GetTextureShapes(device))
                    std::printf("texture %u %u %u %d\n", t.width, t.height, t.levels, t.bytesPerPixel);
            }
        }
        app.RequestExit();
        frame();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (!error.empty()) {
        std::printf("error %s\n", error.c_str());
        return 1;
    }
    std::fflush(stdout);
    return 0;
}

// ---- The reference: SDL and plain OpenGL ----

struct Shape {
    unsigned width = 0;
    unsigned height = 0;
    unsigned levels = 0;
    int bytes = 4;
};

int RunReference(const std::string& file)
{
    std::vector<Shape> shapes;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        Shape s;
        if (words >> kind >> s.width >> s.height >> s.levels >> s.bytes && kind == "texture")
            shapes.push_back(s);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("error no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = bench_support::OpenCoreWindow("memory_bench reference", SDL_WINDOWPOS_UNDEFINED,
                                                       SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight);
    SDL_GLContext context = bench_support::CreateCoreContext(window);
    bench_support::PlainGl gl;
    if (!context || !gl.load()) {
        std::printf("error no OpenGL 3.3 context: %s\n", SDL_GetError());
        return 1;
    }
    if (bench_support::BuildWindowProgram(gl, bench_support::MakeWindowShaders(2, bench_support::Tint::None), kWidth,
                                          kHeight) == 0) {
        std::printf("error the reference's program did not build\n");
        return 1;
    }
    // Every texture with content: a pattern as large as the largest level.
    std::size_t largest = 0;
    for (const Shape& s : shapes)
        largest = std::max(largest, static_cast<std::size_t>(s.width) * s.height * static_cast<std::size_t>(s.bytes));
    std::vector<std::uint8_t> pattern(largest);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    std::vector<GLuint> textures;
    for (const Shape& s : shapes) {
        GLuint texture = 0;
        gl.genTextures(1, &texture);
        gl.bindTexture(GL_TEXTURE_2D, texture);
        const bool alpha = s.bytes == 1;
        for (unsigned level = 0; level < std::max(1u, s.levels); ++level)
            gl.texImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), alpha ? GL_R8 : GL_RGBA8,
                          static_cast<GLsizei>(std::max(1u, s.width >> level)),
                          static_cast<GLsizei>(std::max(1u, s.height >> level)), 0, alpha ? GL_RED : GL_BGRA,
                          GL_UNSIGNED_BYTE, pattern.data());
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(std::max(1u, s.levels) - 1));
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        textures.push_back(texture);
    }
    // Each texture drawn once a frame, on a quad of its own.
    struct Vertex {
        float x, y, u, v;
    };
    std::vector<Vertex> quads;
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const float x = static_cast<float>(i % 16) * 64.0f;
        const float y = static_cast<float>(i / 16 % 12) * 64.0f;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}, {0, 0}})
            quads.push_back({x + 64.0f * static_cast<float>(dx), y + 64.0f * static_cast<float>(dy),
                             static_cast<float>(dx), static_cast<float>(dy)});
    }
    bench_support::MakeVertexArray(gl, sizeof(Vertex), {{0, 2, GL_FLOAT, GL_FALSE, 0}, {1, 2, GL_FLOAT, GL_FALSE, 8}},
                                   kWidth, kHeight);
    if (!quads.empty())
        gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(Vertex)), quads.data(),
                      GL_STATIC_DRAW);
    for (int frame = 0; frame < kShownFrames; ++frame) {
        SDL_PumpEvents();
        gl.clearColor(0, 0, 0, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        for (std::size_t i = 0; i < textures.size(); ++i) {
            gl.bindTexture(GL_TEXTURE_2D, textures[i]);
            gl.drawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
        }
        SDL_GL_SwapWindow(window);
    }
    std::printf("peak_kib %ld\n", PeakKib());
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

// ---- The benchmarks ----

// This program started again with `arguments`: its output and how it ended.
bench_support::ChildEnd RunSelf(const std::vector<std::string>& arguments)
{
    bench_support::ChildEnd end;
    int channel[2];
    int words[2];
    if (pipe(channel) != 0) {
        end.failure = "had no pipe";
        return end;
    }
    if (pipe(words) != 0) {
        close(channel[0]);
        close(channel[1]);
        end.failure = "had no pipe";
        return end;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, words[1], STDERR_FILENO);
    for (const int fd : {channel[0], channel[1], words[0], words[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<std::string> argumentWords{"/proc/self/exe"};
    argumentWords.insert(argumentWords.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : argumentWords)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    close(words[1]);
    if (spawned != 0) {
        close(channel[0]);
        close(words[0]);
        end.failure = "could not be started";
        return end;
    }
    return bench_support::AwaitChild(child, channel[0], words[0]);
}

// The value of the first "name VALUE" line, or -1.
double Figure(const std::string& output, const std::string& name)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + " ", 0) == 0)
            return std::strtod(line.c_str() + name.size() + 1, nullptr);
    return -1.0;
}

// The reason of an "error REASON" line ("" for none).
std::string ErrorOf(const std::string& output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("error ", 0) == 0)
            return line.substr(6);
    return "";
}

void MeasurePeak(benchmark::State& state, const std::string& screen)
{
    // The peak of this program run again with those arguments (its output
    // kept), or 0 once the benchmark is skipped with the reason.
    const auto peakOf = [&](const std::string& who, const std::vector<std::string>& arguments, std::string& output) {
        const bench_support::ChildEnd end = RunSelf(arguments);
        output += end.figures;
        const double kib = Figure(output, "peak_kib");
        if (end.EndedWell() && kib > 0.0)
            return kib;
        const std::string reason = ErrorOf(output);
        state.SkipWithError(
            (who + ": " + (reason.empty() ? "ended without its figures: it " + end.Ending() : reason)).c_str());
        return 0.0;
    };
    std::string game;
    const double gameKib = peakOf("the game", {"--game", screen}, game);
    if (gameKib <= 0.0)
        return;
    const std::filesystem::path list =
        std::filesystem::temp_directory_path() / ("memory_bench.textures." + std::to_string(getpid()));
    std::ofstream(list) << game;
    std::string reference;
    const double referenceKib = peakOf("the reference", {"--reference", list.string()}, reference);
    std::error_code ignored;
    std::filesystem::remove(list, ignored);
    if (referenceKib <= 0.0)
        return;
    double textures = 0.0;
    double textureBytes = 0.0;
    std::istringstream lines(game);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        Shape s;
        if (!(words >> kind >> s.width >> s.height >> s.levels >> s.bytes) || kind != "texture")
            continue;
        textures += 1.0;
        for (unsigned level = 0; level < std::max(1u, s.levels); ++level)
            textureBytes +=
                static_cast<double>(std::max(1u, s.width >> level)) * std::max(1u, s.height >> level) * s.bytes;
    }
    for (auto _ : state) {
    }
    constexpr double kMib = 1024.0 * 1024.0;
    state.counters["peak_mib"] = gameKib / 1024.0;
    state.counters["reference_mib"] = referenceKib / 1024.0;
    state.counters["x_reference"] = gameKib / referenceKib;
    state.counters["textures"] = textures;
    state.counters["texture_mib"] = textureBytes / kMib;
    state.counters["texture_copy_mib"] = std::max(0.0, Figure(game, "copy_bytes")) / kMib;
}

void BM_MenuPeakMemory(benchmark::State& state)
{
    MeasurePeak(state, "menu");
}
BENCHMARK(BM_MenuPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LevelPeakMemory(benchmark::State& state)
{
    MeasurePeak(state, "level");
}
BENCHMARK(BM_LevelPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--game") == 0) {
        try {
            return RunGame(argv[2]);
        } catch (const std::exception& exception) {
            std::printf("error %s\n", exception.what());
            return 1;
        }
    }
    if (argc == 3 && std::strcmp(argv[1], "--reference") == 0)
        return RunReference(argv[2]);
    return bench_support::RunBenchmarks(argc, argv);
}
