// One frame of the real game: the game's application over the build's data
// package in a 1024 x 768 window (an X display; Xvfb will do), its game
// screen playing a level, the frame's update and drawing as the main loop
// runs them (fixed 1/60 s steps, the game's random generator seeded with 46).
//
// - BM_GameFrame: level 5 once it is full (its field of at least 80 shapes),
//   nobody playing. Counters: "ms_per_frame" (the main thread's processor
//   time of update plus drawing per frame; goal: at most 4),
//   "empty_ms_per_frame" (the same screen over a level without shapes,
//   measured first in the same run) and "x_empty" (their ratio), "shapes".
//
//   The reference, measured in the same run in turns with the game's frames:
//   a plain program without the engine, its own OpenGL 3.3 context on the
//   game's window. It copies the full level's Box2D world (the same bodies,
//   radii, fixtures and joints) into a raw Box2D world and every frame steps
//   it (the game's step and iterations), then draws the candies as one draw
//   of textured quads and the links (every distance joint) as one draw of
//   two-coloured strips, and swaps the window. Counters: "ms_reference" and
//   "ms_game" (median main-thread processor time per frame of each, frames
//   taken in turns) and "x_reference" (their ratio; goal: at most 1.5);
//   "x_reference_uncached" the same with the Direct3D layer's record of
//   OpenGL's state switched off (every state and uniform set at every draw).
//
//   Per game frame, from the device's own counters: "draws", "vertices",
//   "program_changes", "texture_changes", "upload_bytes" (vertex and index
//   data handed to OpenGL), "target_changes" and "read_backs"; the same over
//   the empty level as "empty_draws", ...
#include <benchmark/benchmark.h>

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/perf_control.h"
#include "bench/support/plain_gl.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32/user.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/TibboLumoApplication.h"
#include "sources/Game/TibboLumoEnvironment.h"
#include "tests/support/data_package.h"
#include "tests/support/game_app.h"
#include "tests/support/probe_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/physics/world.h"
#include "vexo/environment.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/random.h"
#include "vexo/resource/provider.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;
constexpr unsigned kSeed = 46;
constexpr int kFullLevel = 5;
// The fewest shapes the full level may have.
constexpr std::size_t kFullShapes = 80;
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

// The game's resources with the empty level in front of them.
std::unique_ptr<vexo::resource::ResourceProvider> BenchResources()
{
    auto memory = std::make_unique<xmltest::MemoryProvider>();
    memory->files["data/levels/bench_empty.xml"] = kEmptyLevel;
    return vexo::resource::PriorityProvider::Create(std::move(memory), test_support::GameResources());
}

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
        test_support::UseInjectedInputOnly();
        EnvironmentImpl::SetInstance(new TibboLumoEnvironment());
        TibboLumoApplication::SetStepHook(&OnStartupStep);
        // A catalogue number without a tutorial: the analytics know the level.
        empty.number = 7;
        empty.fileName = "bench_empty";
        GameScreen::currentLevel = &empty;
        app = std::make_unique<test_support::GameApp>("game_frame_bench", "tibbolumo", kWidth, kHeight,
                                                      &BenchResources);
        test_support::ShowAtClientSize(app->Handle(), kWidth, kHeight);
        app->Initialize();
    }

    void Frame()
    {
        test_support::DispatchMessages();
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
    std::unique_ptr<test_support::GameApp> app;
};

// ---- The reference: raw Box2D and plain OpenGL ----

// A picture of 128 x 64: a candy-like disc on its left half (opaque inside,
// fading at its rim), opaque white on its right half (what the links sample).
std::vector<std::uint32_t> ReferencePicture()
{
    std::vector<std::uint32_t> argb(128 * 64, 0xFFFFFFFFu);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float dx = static_cast<float>(x) - 31.5f;
            const float dy = static_cast<float>(y) - 31.5f;
            const float rim = 32.0f - std::sqrt(dx * dx + dy * dy);
            const float alpha = std::clamp(rim / 2.0f, 0.0f, 1.0f);
            argb[static_cast<std::size_t>(y * 128 + x)] = static_cast<std::uint32_t>(alpha * 255.0f) << 24 |
                                                          static_cast<std::uint32_t>(128 + x * 2) << 16 |
                                                          static_cast<std::uint32_t>(64 + y * 2) << 8 | 0x60u;
        }
    return argb;
}

class Reference {
public:
    // Copies the bodies (with their fixtures and masses) and the distance
    // joints of source; makes its own context on window and gives the one
    // that was current back.
    Reference(b2World& source, float pixelsInMeter, int velocityIterations, int positionIterations,
              SDL_Window* window)
        : m_world(source.GetGravity()), m_pixels(pixelsInMeter), m_velocity(velocityIterations),
          m_position(positionIterations), m_window(window)
    {
        copy_world(source);
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        m_context = window ? SDL_GL_CreateContext(window) : nullptr;
        m_ok = m_context && m_gl.load() && make_program() && make_texture();
        if (m_ok)
            bench_support::MakeVertexArray(m_gl, sizeof(Vertex),
                                           {{0, 2, GL_FLOAT, GL_FALSE, 0},
                                            {1, 2, GL_FLOAT, GL_FALSE, 8},
                                            {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16}},
                                           kWidth, kHeight);
        if (previous)
            SDL_GL_MakeCurrent(window, previous);
    }

    ~Reference()
    {
        if (m_context)
            SDL_GL_DeleteContext(m_context);
    }

    bool ok() const { return m_ok; }
    std::size_t candies() const { return m_candies.size(); }
    std::size_t links() const { return m_links.size(); }
    void make_current() { SDL_GL_MakeCurrent(m_window, m_context); }

    // One frame: a step, the candies' quads and the links' strips written,
    // uploaded and drawn in two draws, the window swapped.
    void frame()
    {
        m_world.Step(kStep, m_velocity, m_position);
        m_vertices.clear();
        for (const auto& [body, radius] : m_candies) {
            const b2Vec2 p = body->GetPosition();
            quad(p.x * m_pixels, p.y * m_pixels, radius, radius, 1.0f, 0.0f, 0.0f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu);
        }
        const std::size_t candyVertices = m_vertices.size();
        for (std::size_t i = 0; i < m_links.size(); ++i) {
            const b2Vec2 a = m_links[i]->GetAnchorA();
            const b2Vec2 b = m_links[i]->GetAnchorB();
            const float dx = (b.x - a.x) * m_pixels;
            const float dy = (b.y - a.y) * m_pixels;
            const float length = std::max(std::sqrt(dx * dx + dy * dy), 1e-3f);
            const std::uint32_t first = kColours[i % 5];
            const std::uint32_t second = kColours[(i + 2) % 5];
            quad((a.x + b.x) * 0.5f * m_pixels, (a.y + b.y) * 0.5f * m_pixels, length * 0.5f, 6.0f, dx / length,
                 dy / length, 0.75f, 0.75f, first, second);
        }
        m_gl.clearColor(0.1f, 0.1f, 0.2f, 1.0f);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        m_gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                     m_vertices.data(), GL_STREAM_DRAW);
        m_gl.drawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(candyVertices));
        m_gl.drawArrays(GL_TRIANGLES, static_cast<GLsizei>(candyVertices),
                     static_cast<GLsizei>(m_vertices.size() - candyVertices));
        SDL_GL_SwapWindow(m_window);
    }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint32_t colour; // R, G, B, A bytes
    };
    static constexpr std::uint32_t kColours[5] = {0xFF3030E0u, 0xFF30E030u, 0xFFE03030u, 0xFF30E0E0u, 0xFFE030E0u};

    // A quad centred at (x, y), half-sizes (hx, hy), its x axis along
    // (cx, sx); texture u from u0 to u0 + 0.5 (or fixed at u0 when u1 is
    // 0.75), its left end coloured left and its right end right.
    void quad(float x, float y, float hx, float hy, float cx, float sx, float u0, float u1, std::uint32_t left,
              std::uint32_t right)
    {
        static constexpr float kX[6] = {-1, -1, 1, 1, -1, 1};
        static constexpr float kY[6] = {-1, 1, 1, -1, -1, 1};
        for (int c = 0; c < 6; ++c) {
            const float lx = kX[c] * hx;
            const float ly = kY[c] * hy;
            Vertex v;
            v.x = x + lx * cx - ly * sx;
            v.y = y + lx * sx + ly * cx;
            v.u = u1 == 0.75f ? u0 : (kX[c] < 0 ? u0 : u1);
            v.v = u1 == 0.75f ? 0.5f : (kY[c] < 0 ? 1.0f : 0.0f);
            v.colour = kX[c] < 0 ? left : right;
            m_vertices.push_back(v);
        }
    }

    void copy_world(b2World& source)
    {
        std::vector<std::pair<const b2Body*, b2Body*>> copies;
        for (b2Body* body = source.GetBodyList(); body; body = body->GetNext()) {
            b2BodyDef def;
            def.type = body->GetType();
            def.position = body->GetPosition();
            def.angle = body->GetAngle();
            def.linearVelocity = body->GetLinearVelocity();
            def.angularVelocity = body->GetAngularVelocity();
            def.linearDamping = body->GetLinearDamping();
            def.angularDamping = body->GetAngularDamping();
            def.allowSleep = body->IsSleepingAllowed();
            def.awake = body->IsAwake();
            def.fixedRotation = body->IsFixedRotation();
            def.bullet = body->IsBullet();
            def.enabled = body->IsEnabled();
            def.gravityScale = body->GetGravityScale();
            b2Body* copy = m_world.CreateBody(&def);
            float radius = 0.0f;
            for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
                b2FixtureDef fixtureDef;
                fixtureDef.shape = fixture->GetShape();
                fixtureDef.density = fixture->GetDensity();
                fixtureDef.friction = fixture->GetFriction();
                fixtureDef.restitution = fixture->GetRestitution();
                fixtureDef.isSensor = fixture->IsSensor();
                fixtureDef.filter = fixture->GetFilterData();
                copy->CreateFixture(&fixtureDef);
                if (fixture->GetType() == b2Shape::e_circle)
                    radius = fixture->GetShape()->m_radius * m_pixels;
            }
            if (def.type == b2_dynamicBody) {
                b2MassData mass;
                body->GetMassData(&mass);
                copy->SetMassData(&mass);
                if (radius > 0.0f)
                    m_candies.emplace_back(copy, radius);
            }
            copies.emplace_back(body, copy);
        }
        const auto copyOf = [&](const b2Body* body) -> b2Body* {
            for (const auto& [original, copy] : copies)
                if (original == body)
                    return copy;
            return nullptr;
        };
        for (b2Joint* joint = source.GetJointList(); joint; joint = joint->GetNext()) {
            if (joint->GetType() != e_distanceJoint)
                continue;
            auto* distance = static_cast<b2DistanceJoint*>(joint);
            b2DistanceJointDef def;
            def.bodyA = copyOf(joint->GetBodyA());
            def.bodyB = copyOf(joint->GetBodyB());
            if (!def.bodyA || !def.bodyB)
                continue;
            def.localAnchorA = distance->GetLocalAnchorA();
            def.localAnchorB = distance->GetLocalAnchorB();
            def.length = distance->GetLength();
            def.minLength = distance->GetMinLength();
            def.maxLength = distance->GetMaxLength();
            def.stiffness = distance->GetStiffness();
            def.damping = distance->GetDamping();
            def.collideConnected = joint->GetCollideConnected();
            m_links.push_back(static_cast<b2DistanceJoint*>(m_world.CreateJoint(&def)));
        }
    }

    bool make_program()
    {
        static const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 coordinates;
layout(location = 2) in vec4 tint;
uniform mat4 projection;
out vec2 uv;
out vec4 colour;
void main()
{
    gl_Position = projection * vec4(position, 0.0, 1.0);
    uv = coordinates;
    colour = tint;
}
)";
        static const char* const kFragment = R"(#version 330 core
in vec2 uv;
in vec4 colour;
uniform sampler2D picture;
out vec4 result;
void main()
{
    result = texture(picture, uv) * colour;
}
)";
        return bench_support::BuildWindowProgram(m_gl, kVertex, kFragment, kWidth, kHeight) != 0;
    }

    bool make_texture()
    {
        const std::vector<std::uint32_t> argb = ReferencePicture();
        return bench_support::MakePictureTexture(m_gl, 128, 64, argb.data(), GL_LINEAR) != 0;
    }

    b2World m_world;
    float m_pixels;
    int m_velocity;
    int m_position;
    std::vector<std::pair<b2Body*, float>> m_candies;
    std::vector<b2DistanceJoint*> m_links;
    std::vector<Vertex> m_vertices;
    SDL_Window* m_window;
    SDL_GLContext m_context = nullptr;
    bool m_ok = false;
    bench_support::PlainGl m_gl;
};

// The device's counters over frames game frames, per frame, under prefix.
template <class Frame>
void CountFrames(benchmark::State& state, IDirect3DDevice9* device, const std::string& prefix, int frames,
                 Frame frame)
{
    if (!device)
        return;
    platform::d3d9_test::ResetCounters(device);
    for (int i = 0; i < frames; ++i)
        frame();
    const platform::d3d9_test::DeviceCounters c = platform::d3d9_test::GetCounters(device);
    const double n = frames;
    state.counters[prefix + "draws"] = static_cast<double>(c.draws) / n;
    state.counters[prefix + "vertices"] = static_cast<double>(c.vertices) / n;
    state.counters[prefix + "program_changes"] = static_cast<double>(c.programChanges) / n;
    state.counters[prefix + "texture_changes"] = static_cast<double>(c.textureChanges) / n;
    state.counters[prefix + "upload_bytes"] = static_cast<double>(c.bufferBytes) / n;
    state.counters[prefix + "target_changes"] = static_cast<double>(c.targetChanges) / n;
    state.counters[prefix + "read_backs"] = static_cast<double>(c.readBacks) / n;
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

void BM_GameFrame(benchmark::State& state)
{
    Game game;
    if (!game.WaitForLevel(7)) {
        state.SkipWithError("the empty level did not start");
        return;
    }
    for (int i = 0; i < 60; ++i)
        game.Frame();
    CountFrames(state, GameDevice(), "empty_", 60, [&] { game.Frame(); });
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
    // Full: a level whose cannons throw candies once they reach its
    // maxShapeCount; a field placed whole by its file (maxShapeCount 0) from
    // the start.
    const Level& filling = *game.Screen()->GetLevel();
    const auto target = static_cast<std::size_t>(std::max(0, filling.GetSettings().maxShapeCount));
    for (int i = 0; i < 7200 && filling.GetShapes().size() < target; ++i)
        game.Frame();
    const std::size_t shapes = filling.GetShapes().size();
    if (shapes < std::max(target, kFullShapes)) {
        state.SkipWithError("level 5 did not fill");
        return;
    }

    CountFrames(state, GameDevice(), "", 120, [&] { game.Frame(); });
    if (std::getenv("GAME_FRAME_BREAKDOWN") && GameDevice())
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
        state.SkipWithError("no Box2D world or no current window");
        return;
    }
    {
        const physics::World& physicsWorld = level.GetWorld();
        Reference reference(*world, physicsWorld.GetPixelsInMeter(), physicsWorld.GetVelocityIterations(),
                            physicsWorld.GetPositionIterations(), window);
        if (!reference.ok()) {
            state.SkipWithError("the reference has no OpenGL 3.3 context");
            return;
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
        state.counters["ms_reference"] = ms_reference;
        state.counters["ms_game"] = ms_game;
        state.counters["x_reference"] = ms_reference > 0.0 ? ms_game / ms_reference : 0.0;
        state.counters["x_reference_uncached"] = ms_reference > 0.0 ? ms_uncached / ms_reference : 0.0;
        state.counters["reference_candies"] = static_cast<double>(reference.candies());
        state.counters["reference_links"] = static_cast<double>(reference.links());
    }
    SDL_GL_MakeCurrent(window, gameContext);

    double spent = 0.0;
    std::int64_t frames = 0;
    {
        const bench_support::PerfWindow profiled;
        for (auto _ : state) {
            const double start = ThreadSeconds();
            game.Frame();
            spent += ThreadSeconds() - start;
            ++frames;
        }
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
