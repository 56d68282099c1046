// The playing field's own cost per frame: N candies, all asleep, drawn
// through the field camera, against a lean program that steps and draws the
// same in the same run.
//
//   field_bench [N]        (N candies, 300 when not given; Google
//                           Benchmark's --benchmark_... options are passed
//                           over)
//
// The field: a level of type Air without gravity, walls or cannons, its N
// plain candies on a 75 px grid round the field's middle (rows of
// ceil(sqrt(N)); colours from a fixed sequence of the four cannon colours,
// so that groups of every size form), every neighbour within the link
// length linked, the field camera fitted round them. The game's frame is
// the main loop's for this layer: the window's messages, the animations,
// the level's update, the loader's step, then the field layer drawn through
// the camera "GameFieldCamera" into a 1024 x 768 window and presented.
//
// The reference: no engine. The same bodies, fixtures, masses and distance
// joints copied into a plain Box2D world stepped once a frame (the game's
// step and iterations), then plain OpenGL 3.3 in its own context on the same
// window: every candy a quad of its sprite's size and every link a strip of
// 8 vertices and 18 indices (two colours, as the game draws links), each at
// its body's place seen through the same camera, from one atlas with frames
// of the game's pictures' sizes, written into one buffer and drawn in two
// draws (the links first: they lie behind the candies); then the window is
// swapped. It is measured twice: its atlas with a mip chain sampled between
// the two nearest levels, as the game samples its filtered pictures (the
// same picture: "x_reference"), and with one level sampled linearly, as a
// lean program's default draws ("x_reference_bilinear"; on Mesa's software
// renderer, mip sampling costs a good part of the fill).
//
// The process is pinned to one core before anything starts (on Mesa's
// software renderer the pixels are then filled by the process's own
// thread). Once the field's pictures are loaded and every body is asleep,
// the three run in turns: 300 frames each, then 600 timed. Printed, one
// name=value a line:
//   shapes, links                   the field
//   ms_per_frame                    the game's frame (update, drawing and
//                                   present): the median of the process's
//                                   processor time over the timed frames
//   ms_reference, x_reference       the reference's frame, and the ratio
//   ms_reference_bilinear,          the same against the reference without
//   x_reference_bilinear            mip levels
//   ms_update, ms_reference_update  the update alone (the game's animations
//                                   and level update; the reference's step),
//   x_update                        and their ratio
//   draws, vertices, upload_bytes,  the game's device counters per timed
//   target_changes, read_backs,     frame (platform/d3d9/test_hooks.h)
//   present_copies
// Any error (no display, a field that does not settle, a level that ends,
// a shape or link that comes or goes) is printed on stderr and the exit
// status is 1.
//
// VEXO_BENCH_SMOKE=1: a smoke run for the test command; 100 candies unless
// N is given, and 2 frames in place of 300 and 600, timed and printed the
// same way.
//
// FIELD_BENCH_SHOTS=FOLDER: the first timed frame of each side is written
// there (game.ppm, reference.ppm, reference_bilinear.ppm) to compare what
// they draw.
//
// FIELD_BENCH_PROFILE=K profiles K game frames after the warm-up instead
// of timing (the reference's with FIELD_BENCH_PROFILE_REFERENCE set): under valgrind's callgrind only they are
// instrumented, and with BENCH_PERF_CONTROL (bench/support/perf_control.h)
// a sampling profile holds only them:
//
//   FIELD_BENCH_PROFILE=60 valgrind --tool=callgrind --instr-atstart=no
//       build/bench/field_bench 1000
//
// (one command line). Without it, BENCH_PERF_CONTROL's window holds the
// timed frames (the reference's with the game's).

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>
#include <box2d/box2d.h>
#include <sched.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FIELD_BENCH_HAS_CALLGRIND 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/box2d_copy.h"
#include "bench/support/level_text.h"
#include "bench/support/perf_control.h"
#include "bench/support/plain_gl.h"
#include "platform/d3d9/test_hooks.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/Link.h"
#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/level_stage.h"
#include "tests/support/probe_support.h"
#include "tests/support/render_support.h"
#include "tests/support/scene_painter.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/physics/world.h"
#include "vexo/time.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kGrid = 75.0f;
constexpr int kDefaultCandies = 300;
constexpr int kSmokeCandies = 100;
constexpr int kWarmFrames = 300;
constexpr int kTimedFrames = 600;
constexpr int kSmokeFrames = 2;
// Frames the field may take to load its pictures and fall asleep.
constexpr int kSettleFrames = 3600;

// The world of the field: the game's scale and iterations, no walls.
const char* const kWorld = R"(<World Gravity="0 0" PixelsInMeter="30" VelocityIterations="8" PositionIterations="3"/>)";

// The level round the candies: the design field, type Air, no gravity.
const std::string kLevel = bench_support::FieldLevelText("", bench_support::LevelProperty("levelType", "Air") +
                                                                 bench_support::LevelProperty("gravity", "0"));

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The process on the first core it may use (before any thread starts).
void PinToOneCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        throw Failure("the process's cores could not be read");
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) {
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0)
                throw Failure("the process could not be pinned");
            return;
        }
    throw Failure("no core to run on");
}

// Colour i of the field: the classic linear congruential sequence, four
// colours.
std::vector<int> Colours(int count)
{
    std::vector<int> colours;
    std::uint32_t state = 46;
    for (int i = 0; i < count; ++i) {
        state = state * 214013u + 2531011u;
        colours.push_back(static_cast<int>((state >> 16) & 0x7FFFu) % 4);
    }
    return colours;
}

// ---- The game's side ----

class FieldGame {
public:
    explicit FieldGame(int candies)
        : m_painter(kWidth, kHeight,
                    [] {
                        auto front = std::make_unique<leveltest::FrontProvider>(test_support::DataPackage());
                        front->memory.files["data/main.world"] = kWorld;
                        return std::unique_ptr<vexo::resource::ResourceProvider>(std::move(front));
                    })
    {
        if (!m_painter.error().empty())
            throw Failure("no window: " + m_painter.error());
        m_hardware = m_painter.hardware();
        // As the game does at start, before any render list: lists draw links.
        LinksRenderer::Register();
        m_list = std::make_unique<vexo::lib3d::hard::RenderList>();
        LevelServices::Install(&m_services);
        const SizeManager& sizes = SizeManager::Instance();
        m_site = std::make_unique<leveltest::LevelSite>(sizes.cameraWidth, sizes.cameraHeight);
        m_site->LoadGameScreen();
        // The field layer holds the level's nodes only.
        auto field = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom("GameField"));
        field->set_size({sizes.cameraWidth, sizes.cameraHeight});
        m_site->SetLayer("GameField", std::move(field));

        LevelLoader loader(kLevel.c_str(), static_cast<int>(kLevel.size()));
        m_level = loader.CreateLevel();
        const vexo::math::Rect<float>& rect = m_level->GetSettings().fieldRect;
        const float middleX = rect.x + rect.width / 2;
        const float middleY = rect.y + rect.height / 2;
        const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(candies)))));
        const int rows = (candies + columns - 1) / columns;
        const std::vector<int> colours = Colours(candies);
        for (int i = 0; i < candies; ++i) {
            auto candy = std::make_unique<Character>(m_level->GetWorld(), colours[static_cast<std::size_t>(i)],
                                                     vexo::Atom());
            const float x = middleX + (static_cast<float>(i % columns) - static_cast<float>(columns - 1) / 2) * kGrid;
            const float y = middleY + (static_cast<float>(i / columns) - static_cast<float>(rows - 1) / 2) * kGrid;
            candy->SetPosition(physics::Vector2(x, y));
            m_level->AddShape(std::move(candy));
        }
        m_level->SetScreen(nullptr, m_site.get());
        m_level->Attach(m_site->Layer("Default"), m_site->Layer("Tutorial"));
        leveltest::StartLevel(*m_level, *m_site);
    }

    ~FieldGame()
    {
        m_level.reset();
        LevelServices::Install(nullptr);
    }

    FieldGame(const FieldGame&) = delete;
    FieldGame& operator=(const FieldGame&) = delete;

    Level& level() { return *m_level; }
    render_support::Hardware& hardware() { return *m_hardware; }

    void update()
    {
        test_support::DispatchMessages();
        vexo::animation::AnimationManager::Instance().Update(kStep);
        m_level->Update(kStep);
        vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.05);
        vexo::animate::Soul::Creator::Update(kStep);
    }

    // Draws and presents; with `shot`, the back buffer is read first.
    void draw(render_support::Pixels* shot = nullptr)
    {
        if (!m_hardware->start_frame())
            throw Failure("the game's frame did not start");
        m_list->clear();
        m_list->clear_color = vexo::Color(0, 0, 0, 1);
        m_site->Camera("GameFieldCamera")->render(m_hardware, *m_list, m_site->Layer("GameField"));
        m_hardware->render(*m_list, m_hardware);
        if (shot)
            *shot = render_support::ReadBackBuffer(*m_hardware);
        m_hardware->end_frame();
    }

    void frame()
    {
        update();
        draw();
    }

    bool asleep() const
    {
        for (const auto& shape : m_level->GetShapes())
            if (shape->GetBody() && shape->GetBody()->IsAwake())
                return false;
        return true;
    }

    std::size_t links_drawn()
    {
        const auto* links = m_list->get_renderer<LinksRenderer>();
        return links ? links->GetRecordCount() : 0;
    }

    vexo::lib3d::node::CameraParallel& camera() { return *m_site->Camera("GameFieldCamera"); }

private:
    scene_painter::ScenePainter m_painter;
    render_support::Hardware* m_hardware = nullptr;
    leveltest::QuietServices m_services;
    std::unique_ptr<leveltest::LevelSite> m_site;
    std::unique_ptr<Level> m_level;
    std::unique_ptr<vexo::lib3d::hard::RenderList> m_list;
};

// ---- The reference ----

using bench_support::Argb;

// What the reference draws, as the game shows it.
struct Look {
    float candyWidth = 0.0f;  // field pixels
    float candyHeight = 0.0f;
    float linkWidth = 0.0f;   // the link picture's width, drawn at the link reach
    float linkHeight = 0.0f;  // the drawn thickness
    int candyFrame = 0;       // the pictures' sizes in texels
    int linkFrameWidth = 0;
    int linkFrameHeight = 0;
    float reach = 0.0f;
    float cameraX = 0.0f;     // the camera's centre, field pixels
    float cameraY = 0.0f;
    float zoom = 1.0f;
};

class Reference {
public:
    // Copies the game's world (bodies with their fixtures and masses, the
    // distance joints); colours[i] is body i's candy colour.
    // Mipmapped: the atlas has a mip chain and is sampled between its two
    // nearest levels, as the game samples its filtered pictures; otherwise
    // it has one level, sampled linearly.
    Reference(const physics::World& source, const std::vector<int>& colours, const Look& look, bool mipmapped,
              SDL_Window* window)
        : m_world(source.GetBox2DWorld().GetGravity()), m_pixels(source.GetPixelsInMeter()),
          m_velocity(source.GetVelocityIterations()), m_position(source.GetPositionIterations()), m_look(look),
          m_window(window), m_frame(std::clamp(look.candyFrame, 8, kAtlas / 4)),
          m_link_width(std::clamp(look.linkFrameWidth, 2, kAtlas)),
          m_link_height(std::clamp(look.linkFrameHeight, 2, kAtlas - m_frame))
    {
        copy_world(source.GetBox2DWorld(), colours);
        if (!m_context.open(window) || !m_gl.load())
            throw Failure("the reference has no OpenGL 3.3 context");
        SDL_GL_SetSwapInterval(0);
        int width = kWidth;
        int height = kHeight;
        SDL_GL_GetDrawableSize(window, &width, &height);
        m_program = bench_support::BuildWindowProgram(
            m_gl, bench_support::MakeWindowShaders(2, bench_support::Tint::PerVertex), width, height);
        if (m_program == 0)
            throw Failure("the reference's shaders did not build");
        set_projection();
        const std::vector<std::uint32_t> atlas = make_atlas();
        if (bench_support::MakePictureTexture(m_gl, kAtlas, kAtlas, atlas.data(), GL_LINEAR) == 0)
            throw Failure("the reference's texture was not made");
        if (mipmapped) {
            m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
            m_gl.generateMipmap(GL_TEXTURE_2D);
            m_gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        }
        bench_support::MakeVertexArray(m_gl, sizeof(Vertex),
                                       {{0, 2, GL_FLOAT, GL_FALSE, 0},
                                        {1, 2, GL_FLOAT, GL_FALSE, 8},
                                        {2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16}},
                                       width, height);
        // The links' index pattern, written once (their vertices come first).
        std::vector<std::uint32_t> indices;
        for (std::size_t i = 0; i < m_links.size(); ++i) {
            const auto s = static_cast<std::uint32_t>(i * 8);
            for (const std::uint32_t k : {0u, 1u, 2u, 2u, 1u, 3u, 2u, 3u, 4u, 4u, 3u, 5u, 4u, 5u, 6u, 6u, 5u, 7u})
                indices.push_back(s + k);
        }
        GLuint elements = 0;
        m_gl.genBuffers(1, &elements);
        m_gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, elements);
        m_gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                        indices.data(), GL_STATIC_DRAW);
        m_context.give_back();
    }

    void make_current() { m_context.make_current(); }

    void update()
    {
        SDL_PumpEvents();
        m_world.Step(kStep, m_velocity, m_position);
    }

    // Every vertex written and uploaded at once, two draws, the swap; with
    // `shot`, the back buffer is read first.
    void draw(render_support::Pixels* shot = nullptr)
    {
        m_vertices.clear();
        // The links lie behind the candies.
        const float linkTop = static_cast<float>(m_frame) / kAtlas;
        const float linkBottom = static_cast<float>(m_frame + m_link_height) / kAtlas;
        const float linkRight = static_cast<float>(m_link_width) / kAtlas;
        for (const Joint& link : m_links) {
            const b2Vec2 a = link.joint->GetBodyA()->GetPosition();
            const b2Vec2 b = link.joint->GetBodyB()->GetPosition();
            // From the second end to the first, as long as the game draws it.
            const float dx = (a.x - b.x) * m_pixels;
            const float dy = (a.y - b.y) * m_pixels;
            const float distance = std::max(std::sqrt(dx * dx + dy * dy), 1e-3f);
            const float along = m_look.linkWidth * distance / m_look.reach / 2;
            const float across = m_look.linkHeight / 2;
            const float ux = dx / distance;
            const float uy = dy / distance;
            const float cx = (a.x + b.x) * 0.5f * m_pixels;
            const float cy = (a.y + b.y) * 0.5f * m_pixels;
            for (int k = 0; k < 8; ++k) {
                static constexpr float kAlong[4] = {-1.0f, -1.0f + 2 * 0.33f, -1.0f + 2 * 0.66f, 1.0f};
                const float s = kAlong[k / 2] * along;
                const float t = (k % 2 == 0 ? -1.0f : 1.0f) * across;
                const float u = (kAlong[k / 2] + 1.0f) / 2 * linkRight;
                corner(cx + ux * s - uy * t, cy + uy * s + ux * t, u, k % 2 == 0 ? linkBottom : linkTop,
                       k < 4 ? link.colours[0] : link.colours[1]);
            }
        }
        const std::size_t candyStart = m_vertices.size();
        const float halfW = m_look.candyWidth / 2;
        const float halfH = m_look.candyHeight / 2;
        for (const Candy& candy : m_candies) {
            const b2Vec2 p = candy.body->GetPosition();
            const float x = p.x * m_pixels;
            const float y = p.y * m_pixels;
            const float u0 = static_cast<float>(candy.colour * m_frame) / kAtlas;
            const float u1 = static_cast<float>(candy.colour * m_frame + m_frame) / kAtlas;
            const float v1 = static_cast<float>(m_frame) / kAtlas;
            corner(x - halfW, y - halfH, u0, v1, kWhite);
            corner(x - halfW, y + halfH, u0, 0, kWhite);
            corner(x + halfW, y + halfH, u1, 0, kWhite);
            corner(x - halfW, y - halfH, u0, v1, kWhite);
            corner(x + halfW, y + halfH, u1, 0, kWhite);
            corner(x + halfW, y - halfH, u1, v1, kWhite);
        }
        m_gl.clearColor(0, 0, 0, 1);
        m_gl.clear(GL_COLOR_BUFFER_BIT);
        m_gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(Vertex)),
                        m_vertices.data(), GL_STREAM_DRAW);
        m_gl.drawElements(GL_TRIANGLES, static_cast<GLsizei>(m_links.size() * 18), GL_UNSIGNED_INT, nullptr);
        m_gl.drawArrays(GL_TRIANGLES, static_cast<GLint>(candyStart),
                        static_cast<GLsizei>(m_vertices.size() - candyStart));
        if (shot)
            read_back(*shot);
        SDL_GL_SwapWindow(m_window);
    }

    std::size_t links() const { return m_links.size(); }

private:
    struct Vertex {
        float x, y, u, v;
        std::uint32_t colour; // R, G, B, A bytes
    };
    struct Candy {
        b2Body* body;
        int colour;
    };
    struct Joint {
        b2Joint* joint;
        std::uint32_t colours[2];
    };

    static constexpr int kAtlas = 512;
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    void corner(float x, float y, float u, float v, std::uint32_t colour)
    {
        m_vertices.push_back(Vertex{x, y, u, v, colour});
    }

    // Field pixels seen through the camera: its centre in the middle of the
    // window, zoom field pixels to a window pixel, y upwards.
    void set_projection()
    {
        const float w = static_cast<float>(kWidth) * m_look.zoom;
        const float h = static_cast<float>(kHeight) * m_look.zoom;
        const float left = m_look.cameraX - w / 2;
        const float bottom = m_look.cameraY - h / 2;
        const float projection[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1, 0,
                                      -1.0f - 2.0f * left / w, -1.0f - 2.0f * bottom / h, 0, 1};
        m_gl.uniformMatrix4fv(m_gl.getUniformLocation(m_program, "projection"), 1, GL_FALSE, projection);
    }

    // Four candy frames of the game's size (discs, opaque inside and fading
    // at their rims) in a row, and below them the link frame of the game's
    // size (white, opaque along its middle line, fading towards its long
    // edges).
    std::vector<std::uint32_t> make_atlas() const
    {
        const int kFrame = m_frame;
        const int kLinkFrameWidth = m_link_width;
        const int kLinkFrameHeight = m_link_height;
        std::vector<std::uint32_t> argb(kAtlas * kAtlas, 0u);
        static const int kColour[4][3] = {{230, 40, 40}, {240, 220, 40}, {50, 120, 240}, {170, 60, 200}};
        for (int frame = 0; frame < 4; ++frame)
            for (int y = 0; y < kFrame; ++y)
                for (int x = 0; x < kFrame; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - kFrame / 2.0f;
                    const float dy = static_cast<float>(y) + 0.5f - kFrame / 2.0f;
                    const float alpha = std::clamp((kFrame / 2.0f - 2.0f - std::sqrt(dx * dx + dy * dy)) / 2.0f, 0.0f,
                                                   1.0f);
                    argb[static_cast<std::size_t>(y * kAtlas + frame * kFrame + x)] =
                        Argb(alpha, kColour[frame][0], kColour[frame][1] + y / 4, kColour[frame][2]);
                }
        for (int y = 0; y < kLinkFrameHeight; ++y)
            for (int x = 0; x < kLinkFrameWidth; ++x)
                argb[static_cast<std::size_t>((kFrame + y) * kAtlas + x)] =
                    Argb(1.0f - std::fabs(static_cast<float>(y) + 0.5f - kLinkFrameHeight / 2.0f) /
                                    (kLinkFrameHeight / 2.0f),
                         255, 255, 255);
        return argb;
    }

    void copy_world(b2World& source, const std::vector<int>& colours)
    {
        const bench_support::WorldCopy copy = bench_support::CopyWorld(source, m_world, bench_support::Motion::Fresh);
        // Box2D lists its bodies newest first: body i of the game's list is
        // the i-th from the end.
        for (std::size_t i = 0; i < copy.bodies.size(); ++i) {
            const std::size_t index = copy.bodies.size() - 1 - i;
            m_candies.push_back(Candy{copy.bodies[i].second, index < colours.size() ? colours[index] : 0});
        }
        const auto colourOf = [&](const b2Body* body) {
            for (const Candy& candy : m_candies)
                if (candy.body == body)
                    return candy.colour;
            return 0;
        };
        for (const auto& [original, joint] : copy.joints)
            // The second end's colour at the first end, as the game's strip.
            m_links.push_back(Joint{joint,
                                    {PackLinkColor(GetCandyLinkColor(colourOf(joint->GetBodyB()))),
                                     PackLinkColor(GetCandyLinkColor(colourOf(joint->GetBodyA())))}});
    }

    void read_back(render_support::Pixels& shot)
    {
        shot.width = kWidth;
        shot.height = kHeight;
        std::vector<std::uint32_t> bottomUp(static_cast<std::size_t>(kWidth) * kHeight);
        m_gl.readPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
        shot.values.resize(bottomUp.size());
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((kHeight - 1 - y) * kWidth), kWidth,
                        shot.values.begin() + static_cast<std::ptrdiff_t>(y * kWidth));
    }

    b2World m_world;
    float m_pixels;
    int m_velocity;
    int m_position;
    Look m_look;
    SDL_Window* m_window;
    bench_support::WindowContext m_context;
    bench_support::PlainGl m_gl;
    GLuint m_program = 0;
    int m_frame;
    int m_link_width;
    int m_link_height;
    std::vector<Candy> m_candies;
    std::vector<Joint> m_links;
    std::vector<Vertex> m_vertices;
};

// What the game shows, for the reference to draw the same.
Look LookOf(FieldGame& game)
{
    Look look;
    const Level& level = game.level();
    for (const auto& shape : level.GetShapes())
        if (vexo::lib3d::node::Sprite* sprite = shape->GetSprite()) {
            look.candyWidth = static_cast<float>(sprite->get_width()) * sprite->Scale.Get().x;
            look.candyHeight = static_cast<float>(sprite->get_height()) * sprite->Scale.Get().y;
            look.candyFrame = std::max(sprite->get_width(), sprite->get_height());
            break;
        }
    for (const auto& link : level.GetLinks().GetLinks())
        if (LinkNode* node = link->GetNode()) {
            look.linkWidth = static_cast<float>(node->get_width());
            look.linkHeight = static_cast<float>(node->get_height()) * node->Scale.Get().y;
            look.linkFrameWidth = node->get_width();
            look.linkFrameHeight = node->get_height();
            break;
        }
    look.reach = SizeManager::Instance().GetLinkReach();
    const vexo::lib3d::node::CameraParallel& camera = game.camera();
    look.cameraX = camera.Position.Get().x;
    look.cameraY = camera.Position.Get().y;
    look.zoom = camera.Scale.Get().x;
    return look;
}

void WriteShot(const render_support::Pixels& pixels, const std::string& path)
{
    if (!render_support::WritePpm(pixels, path))
        throw Failure("cannot write " + path);
}

int Run(int candies, bool smoke)
{
    PinToOneCore();
    if (const char* display = std::getenv("DISPLAY"); !display || !*display)
        throw Failure("no display (DISPLAY is not set)");
    FieldGame game(candies);
    Level& level = game.level();

    // The pictures loaded and every body asleep.
    int settle = 0;
    for (; settle < kSettleFrames; ++settle) {
        game.frame();
        if (!vexo::lib3d::material::has_pending_precache() && level.IsStarted() && game.asleep())
            break;
    }
    if (settle == kSettleFrames)
        throw Failure("the field did not load or fall asleep within " + std::to_string(kSettleFrames) + " frames");
    const std::size_t shapes = level.GetShapes().size();
    const std::size_t links = level.GetLinks().GetLinks().size();
    if (shapes != static_cast<std::size_t>(candies))
        throw Failure("the field holds " + std::to_string(shapes) + " candies, not " + std::to_string(candies));
    const auto unchanged = [&] {
        if (!level.IsRunning())
            throw Failure("the level ended");
        if (level.GetShapes().size() != shapes || level.GetLinks().GetLinks().size() != links)
            throw Failure("shapes or links came or went");
    };

    const int warm = smoke ? kSmokeFrames : kWarmFrames;
    const int timed = smoke ? kSmokeFrames : kTimedFrames;

    std::vector<int> colours;
    for (const auto& shape : level.GetShapes())
        colours.push_back(shape->GetColor());
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext gameContext = SDL_GL_GetCurrentContext();
    if (!window || !gameContext)
        throw Failure("the game has no current OpenGL context");
    const Look look = LookOf(game);
    Reference reference(level.GetWorld(), colours, look, true, window);
    Reference bilinear(level.GetWorld(), colours, look, false, window);
    if (reference.links() != links)
        throw Failure("the reference has " + std::to_string(reference.links()) + " links, the field " +
                      std::to_string(links));

    if (const char* profile = std::getenv("FIELD_BENCH_PROFILE"); profile && *profile) {
        // The reference's frames in its own context, the game's in its.
        const bool ofReference = std::getenv("FIELD_BENCH_PROFILE_REFERENCE") != nullptr;
        const auto frame = [&] {
            if (ofReference) {
                reference.update();
                reference.draw();
            } else {
                game.frame();
            }
        };
        if (ofReference)
            reference.make_current();
        for (int i = 0; i < warm; ++i)
            frame();
        const int frames = std::max(1, std::atoi(profile));
        {
            const bench_support::PerfWindow window;
            for (int i = 0; i < frames; ++i) {
#ifdef FIELD_BENCH_HAS_CALLGRIND
                CALLGRIND_START_INSTRUMENTATION;
#endif
                frame();
#ifdef FIELD_BENCH_HAS_CALLGRIND
                CALLGRIND_STOP_INSTRUMENTATION;
#endif
            }
        }
        SDL_GL_MakeCurrent(window, gameContext);
        unchanged();
        std::printf("profiled %d frames of %zu candies and %zu links (%s)\n", frames, shapes, links,
                    ofReference ? "the reference" : "the game");
        return 0;
    }

    const char* shots = std::getenv("FIELD_BENCH_SHOTS");
    // Processor time per frame and of its update, each side.
    struct Times {
        std::vector<double> frame;
        std::vector<double> update;
    };
    Times gameTimes;
    Times referenceTimes;
    Times bilinearTimes;
    IDirect3DDevice9* device = game.hardware().get_device();
    std::unique_ptr<bench_support::PerfWindow> profiled;
    for (int i = 0; i < warm + timed; ++i) {
        const bool timing = i >= warm;
        if (i == warm) {
            platform::d3d9_test::ResetCounters(device);
            profiled = std::make_unique<bench_support::PerfWindow>();
        }
        const bool shoot = shots && *shots && i == warm;
        // One frame of one side, timed; its context made current outside
        // the time.
        const auto run = [&](Times& times, const auto& update, const auto& draw, const char* shot) {
            render_support::Pixels pixels;
            const double t0 = ProcessSeconds();
            update();
            const double t1 = ProcessSeconds();
            draw(shoot ? &pixels : nullptr);
            const double t2 = ProcessSeconds();
            if (shoot)
                WriteShot(pixels, std::string(shots) + "/" + shot);
            if (timing) {
                times.frame.push_back((t2 - t0) * 1000.0);
                times.update.push_back((t1 - t0) * 1000.0);
            }
        };
        reference.make_current();
        run(referenceTimes, [&] { reference.update(); }, [&](render_support::Pixels* p) { reference.draw(p); },
            "reference.ppm");
        bilinear.make_current();
        run(bilinearTimes, [&] { bilinear.update(); }, [&](render_support::Pixels* p) { bilinear.draw(p); },
            "reference_bilinear.ppm");
        SDL_GL_MakeCurrent(window, gameContext);
        run(gameTimes, [&] { game.update(); }, [&](render_support::Pixels* p) { game.draw(p); }, "game.ppm");
    }
    profiled.reset();
    const platform::d3d9_test::DeviceCounters counters = platform::d3d9_test::GetCounters(device);
    unchanged();
    if (game.links_drawn() != links)
        throw Failure("the game drew " + std::to_string(game.links_drawn()) + " of " + std::to_string(links) +
                      " links");

    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    const double ms = Median(gameTimes.frame);
    const double ref = Median(referenceTimes.frame);
    const double refBilinear = Median(bilinearTimes.frame);
    const double update = Median(gameTimes.update);
    const double refUpdate = Median(referenceTimes.update);
    std::printf("shapes=%zu\nlinks=%zu\n", shapes, links);
    std::printf("ms_per_frame=%.4f\nms_reference=%.4f\nx_reference=%.3f\n", ms, ref, ratio(ms, ref));
    std::printf("ms_reference_bilinear=%.4f\nx_reference_bilinear=%.3f\n", refBilinear, ratio(ms, refBilinear));
    std::printf("ms_update=%.4f\nms_reference_update=%.4f\nx_update=%.3f\n", update, refUpdate,
                ratio(update, refUpdate));
    const double n = timed;
    std::printf("draws=%g\nvertices=%g\nupload_bytes=%g\ntarget_changes=%g\nread_backs=%g\npresent_copies=%g\n",
                static_cast<double>(counters.draws) / n, static_cast<double>(counters.vertices) / n,
                static_cast<double>(counters.bufferBytes) / n, static_cast<double>(counters.targetChanges) / n,
                static_cast<double>(counters.readBacks) / n, static_cast<double>(counters.presentCopies) / n);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* smokeVariable = std::getenv("VEXO_BENCH_SMOKE");
    const bool smoke = smokeVariable && std::string(smokeVariable) == "1";
    int candies = smoke ? kSmokeCandies : kDefaultCandies;
    // Google Benchmark's options, which the other benchmarks take on the
    // same command line, are passed over.
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_", 0) != 0)
            words.emplace_back(argv[i]);
    if (words.size() > 1) {
        std::fprintf(stderr, "usage: field_bench [CANDIES]\n");
        return 2;
    }
    if (words.size() == 1) {
        char* end = nullptr;
        const long value = std::strtol(words[0].c_str(), &end, 10);
        if (!end || *end != '\0' || value < 1 || value > 20000) {
            std::fprintf(stderr, "field_bench: the number of candies must be 1 to 20000, not \"%s\"\n",
                         words[0].c_str());
            return 2;
        }
        candies = static_cast<int>(value);
    }
    try {
        return Run(candies, smoke);
    } catch (const vexo::Gluck& error) {
        std::fprintf(stderr, "field_bench: %s: %s\n", error.place.c_str(), error.description.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "field_bench: %s\n", error.what());
    }
    return 1;
}
