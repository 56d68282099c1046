// Particles drawn for real: emitter nodes under a camera in a 128 x 128
// window (Xvfb, Mesa's software renderer), their pictures drawn into atlas
// render targets, read back and compared with golden pictures and with the
// pixels the scenes imply. The library's generator is seeded, so every run
// draws the same particles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/test_hooks.h"
#include "platform/magic/mp.h"
#include "platform/magic/ptc.h"
#include "tests/support/particle_support.h"
#include "tests/support/render_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/mp/creator.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/mp/particle_system.h"

namespace {

using particle_support::StillEmitter;
using platform::magic::PtcColourKey;
using platform::magic::PtcEmitter;
using platform::magic::PtcFile;
using render_support::Pixels;
using vexo::Atom;
using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;

constexpr int kSize = 128;

::testing::AssertionResult Near(std::uint32_t got, std::uint32_t want, int tolerance = 3)
{
    for (int shift : {16, 8, 0}) {
        const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
        if (std::abs(g - w) > tolerance)
            return ::testing::AssertionFailure() << std::hex << (got & 0xFFFFFF) << " instead of " << want;
    }
    return ::testing::AssertionSuccess();
}

PtcColourKey Colour(float t, float r, float g, float b, float a)
{
    return PtcColourKey{t, r, g, b, a};
}

struct ParticlesDrawTest : testing::Test {
    render_support::Device device{kSize, kSize};
    // After the device: the particle system and its atlases go before it.
    mp::Creator particles;
    xmltest::MemoryResources files;
    vexo::lib3d::hard::RenderList list;
    std::unique_ptr<vexo::lib3d::node::Root> root;
    vexo::lib3d::node::CameraParallel* camera = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(device.ok);
        Magic_SetRandomSeed(2024);
        mp::ParticleSystem::create("");
        root = std::make_unique<vexo::lib3d::node::Root>(Atom("scene"));
        root->set_visibility_root(true); // a tree shown on its own
        camera = new vexo::lib3d::node::CameraParallel(Atom("camera"), root.get());
        camera->Width.Set(kSize);
        camera->Height.Set(kSize);
        camera->Position.Set(Vec2(kSize / 2, kSize / 2));
    }
    void TearDown() override
    {
        root.reset();
        mp::ParticleSystem::destroy();
    }

    void use(const PtcFile& file)
    {
        const auto bytes = particle_support::Write(file);
        files.Add("fx.ptc", std::string(bytes.begin(), bytes.end()));
    }
    mp::node::Emitter* emit(const std::string& name, Vec2 at, Node* parent = nullptr)
    {
        auto* e = new mp::node::Emitter(Atom(name), parent ? parent : root.get());
        e->Position.Set(at);
        e->load(vexo::filesystem::String("fx.ptc"), name, true);
        EXPECT_NE(e->get_emitter(), nullptr) << name;
        return e;
    }
    // Every emitter of the scene advanced in 1/60 s steps.
    void play(int milliseconds)
    {
        for (int t = 0; t < milliseconds * 60 / 1000; ++t)
            for (Node* child : all())
                if (auto* e = dynamic_cast<mp::node::Emitter*>(child))
                    e->update(1.0f / 60.0f);
    }
    std::vector<Node*> all()
    {
        std::vector<Node*> nodes;
        std::vector<Node*> open{root.get()};
        while (!open.empty()) {
            Node* n = open.back();
            open.pop_back();
            nodes.push_back(n);
            open.insert(open.end(), n->get_children().begin(), n->get_children().end());
        }
        return nodes;
    }
    // One frame as the game draws it: atlases kept first, then the camera's
    // pass over the background colour. False when the frame did not begin.
    bool frame(Pixels& pixels, vexo::Color background = vexo::Color(0, 0, 0, 1))
    {
        auto& hardware = *device.hardware;
        mp::ParticleSystem::instance()->update_atlases();
        if (!hardware.start_frame())
            return false;
        list.clear();
        list.clear_color = background;
        camera->render(&hardware, list, nullptr);
        hardware.render(list, &hardware);
        pixels = render_support::ReadBackBuffer(hardware);
        hardware.end_frame();
        return true;
    }
    Pixels draw(vexo::Color background = vexo::Color(0, 0, 0, 1))
    {
        Pixels pixels;
        EXPECT_TRUE(frame(pixels, background));
        return pixels;
    }
};

TEST_F(ParticlesDrawTest, ABurstAndAStream)
{
    PtcEmitter burst = StillEmitter("burst");
    burst.bursts = {{0, 24}};
    burst.speed = 60;
    burst.spread = 360;
    burst.sizes = {{0, 6}};
    burst.colours = {Colour(0, 1, 0.8f, 0.2f, 1)};
    PtcEmitter stream = StillEmitter("stream");
    stream.rate = 30;
    stream.speed = 50;
    stream.speed_variation = 10;
    stream.direction = 90;
    stream.spread = 20;
    stream.life_ms = 1500;
    stream.sizes = {{0, 4}, {1, 10}};
    stream.colours = {Colour(0, 0.2f, 1, 1, 1), Colour(1, 0, 0.2f, 1, 0.2f)};
    use(particle_support::FileOf({burst, stream}));
    emit("burst", Vec2(40, 64));
    emit("stream", Vec2(96, 16));
    play(500);
    const Pixels p = draw();
    EXPECT_TRUE(Near(p.AtUp(40, 64), 0x000000)); // the burst has left its centre
    EXPECT_TRUE(Near(p.AtUp(5, 120), 0x000000));
    int yellow = 0, blue = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t v = p.AtUp(x, y);
            yellow += Near(v, 0xFFCC33, 4) && x < 80;
            blue += ((v & 0xFF) > 0x80) && ((v >> 16) & 0xFF) < 0x60 && x > 70 && y > 16;
        }
    EXPECT_GT(yellow, 24 * 15); // 24 squares of 6 x 6, some overlapping
    EXPECT_GT(blue, 100);
    EXPECT_EQ(render_support::CompareGolden(p, "particles_burst_stream"), "");
}

TEST_F(ParticlesDrawTest, IntenseParticlesAddUpOverAColouredBackground)
{
    PtcEmitter intense = StillEmitter("intense");
    intense.intense = true;
    intense.bursts = {{0, 2}};
    intense.sizes = {{0, 40}};
    intense.colours = {Colour(0, 1, 0, 0, 0.5f)};
    PtcEmitter plain = intense;
    plain.name = "plain";
    plain.intense = false;
    use(particle_support::FileOf({intense, plain}));
    emit("intense", Vec2(32, 64));
    emit("plain", Vec2(96, 64));
    play(100);
    const Pixels p = draw(vexo::Color(0.1f, 0.1f, 0.4f, 1));
    EXPECT_TRUE(Near(p.AtUp(32, 64), 0xFF1A66)); // the background plus twice half the red
    EXPECT_TRUE(Near(p.AtUp(96, 64), 0xC60619)); // half red over half red over the background
    EXPECT_TRUE(Near(p.AtUp(64, 120), 0x1A1A66));
    EXPECT_EQ(render_support::CompareGolden(p, "particles_intense"), "");
}

TEST_F(ParticlesDrawTest, TwoPicturesOfOneAtlasBothShow)
{
    PtcFile file;
    file.pictures.push_back(particle_support::Picture("red", particle_support::SolidPng(8, 8, 0xFFFF0000u)));
    file.pictures.push_back(particle_support::Picture("green", particle_support::SolidPng(8, 8, 0xFF00FF00u)));
    PtcEmitter red = StillEmitter("red");
    red.bursts = {{0, 1}};
    red.sizes = {{0, 32}};
    PtcEmitter green = red;
    green.name = "green";
    green.picture = 1;
    file.emitters = {red, green};
    use(file);
    emit("red", Vec2(32, 64));
    emit("green", Vec2(96, 64));
    play(100);
    ASSERT_EQ(MP_Manager::GetInstance().GetAtlasCount(), 1);
    const Pixels p = draw();
    EXPECT_TRUE(Near(p.AtUp(32, 64), 0xFF0000));
    EXPECT_TRUE(Near(p.AtUp(96, 64), 0x00FF00));
    EXPECT_TRUE(Near(p.AtUp(64, 64), 0x000000));
    EXPECT_EQ(render_support::CompareGolden(p, "particles_two_pictures"), "");
}

TEST_F(ParticlesDrawTest, ATurnedScaledHalfTransparentNodeTurnsScalesAndFadesItsParticles)
{
    PtcEmitter line = StillEmitter("line");
    line.rate = 5;
    line.speed = 20;
    line.direction = 0; // to the right, turned with the node
    line.life_ms = 3000;
    line.sizes = {{0, 3}};
    use(particle_support::FileOf({line}));
    auto* parent = new Node(Atom("parent"), root.get());
    parent->Position.Set(Vec2(40, 40));
    parent->Rotation.Set(0.78539816f);
    parent->Scale.Set(Vec2(2, 2));
    parent->Opacity.Set(0.5f);
    emit("line", Vec2(0, 0), parent);
    play(1000);
    const Pixels p = draw();
    // Particles 6 pixels wide, 40 pixels a second up and to the right at 45
    // degrees, born every 200 ms (8 pixels apart), at half strength.
    EXPECT_TRUE(Near(p.AtUp(40 + 11, 40 + 11), 0x808080, 4));
    EXPECT_TRUE(Near(p.AtUp(40 + 17, 40 + 17), 0x808080, 4));
    EXPECT_TRUE(Near(p.AtUp(40 + 20, 40), 0x000000));
    EXPECT_TRUE(Near(p.AtUp(40 - 14, 40 - 14), 0x000000));
    EXPECT_EQ(render_support::CompareGolden(p, "particles_turned_node"), "");
}

TEST_F(ParticlesDrawTest, APictureShowsTheWayUpItIsInItsFile)
{
    std::vector<std::uint32_t> marked(16 * 16, 0xFFFFFFFFu);
    for (int y = 0; y < 8; ++y) // the top-left quarter, rows given top first
        for (int x = 0; x < 8; ++x)
            marked[static_cast<std::size_t>(y) * 16 + x] = 0xFFFF0000u;
    PtcFile file;
    file.pictures.push_back(particle_support::Picture("marked", particle_support::EncodePng(16, 16, marked)));
    PtcEmitter e = StillEmitter("marked");
    e.bursts = {{0, 1}};
    e.sizes = {{0, 64}};
    file.emitters = {e};
    use(file);
    emit("marked", Vec2(64, 64));
    play(100);
    const Pixels p = draw();
    EXPECT_TRUE(Near(p.AtUp(40, 88), 0xFF0000)); // top-left on screen
    EXPECT_TRUE(Near(p.AtUp(88, 88), 0xFFFFFF));
    EXPECT_TRUE(Near(p.AtUp(40, 40), 0xFFFFFF));
    EXPECT_TRUE(Near(p.AtUp(88, 40), 0xFFFFFF));
    EXPECT_EQ(render_support::CompareGolden(p, "particles_marked_corner"), "");
}

TEST_F(ParticlesDrawTest, TheSameFrameAfterALostDeviceIsRestored)
{
    PtcFile file;
    file.pictures.push_back(particle_support::Picture("red", particle_support::SolidPng(8, 8, 0xFFFF0000u)));
    file.pictures.push_back(particle_support::Picture("green", particle_support::SolidPng(8, 8, 0xFF00FF00u)));
    PtcEmitter red = StillEmitter("red");
    red.bursts = {{0, 1}};
    red.sizes = {{0, 32}};
    PtcEmitter green = red;
    green.name = "green";
    green.picture = 1;
    file.emitters = {red, green};
    use(file);
    emit("red", Vec2(32, 64));
    emit("green", Vec2(96, 64));
    play(100);
    const Pixels before = draw();
    ASSERT_TRUE(Near(before.AtUp(96, 64), 0x00FF00));

    platform::d3d9_test::LoseDevice(device.hardware->get_device());
    // Frames go on as in the game (atlases kept first) until they draw again.
    Pixels after;
    int frames = 0;
    while (!frame(after) && ++frames < 10) {}
    ASSERT_LT(frames, 10);
    // The first frame after the restore fills the atlases made again; the next draws them.
    ASSERT_TRUE(frame(after));
    EXPECT_EQ(before.values, after.values);
    EXPECT_EQ(render_support::CompareGolden(after, "particles_two_pictures"), "");
}

} // namespace
