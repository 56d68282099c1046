// SubScene on the memory hardware with render targets: its attributes and
// bounds, the quad, the inner scene drawn into the target through its own
// camera and registry, what the outer list receives, when nothing is drawn,
// copies, device resets and a failing inner draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/particle_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sub_scene.h"

namespace {

using memory_hardware::MemoryVertexBuffer;
using vexo::Atom;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::SubScene;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// A hardware that may refuse render targets as a device does.
class TargetHardware : public particle_support::ParticleHardware {
public:
    // Overrides the factory so a test can make target creation fail the way a device reports it,
    // by throwing; with refuse off the base class makes the target as usual.
    std::unique_ptr<vexo::lib3d::hard::RenderTarget> create_render_target(const Atom& name, int width,
                                                                          int height) override
    {
        if (refuse)
            throw vexo::Gluck("vexo::lib3d::hard::directx8::Texture::Texture", "create_internal_texture() failed");
        return ParticleHardware::create_render_target(name, width, height);
    }
    // Read at every creation, so a test can flip it between two device registrations.
    bool refuse = false;
};

// A node whose drawing step fails.
struct Failing : Node {
    using Node::Node;
    // Throws in the middle of a walk, after the siblings placed before it have been drawn.
    void render(vexo::lib3d::hard::Hardware*, RenderList&) override { throw vexo::Gluck("test", "draw failed"); }
};

// The camera stands first because a SubScene whose first child is not a camera draws nothing. The
// plane is 64 wide and anchored at its middle, so it spans x from -32 to 32, which the tests read
// back as the extent of the inner draw.
const char* const kInner = R"(<CameraParallel Name="inner" Width="256" Height="128"/>)"
                           R"(<Plane Name="content" Size="64 32" Anchor="0.5 0.5" Color="1 0 0"/>)";

// Registers the memory hardware around every test and gives it a root to load scenes into and an
// outer list to walk them into.
struct SubSceneTest : ::testing::Test {
    scenetest::SceneFiles files;
    TargetHardware hardware;
    vexo::lib3d::node::Root root{Atom("root")};
    RenderList list;

    void SetUp() override
    {
        // Registered before a scene is loaded, so that a SubScene finds a device to make its
        // target on while it is being read.
        vexo::lib3d::hard::Manager::add_hardware(&hardware);
        root.set_visibility_root(true);
    }
    void TearDown() override
    {
        // The nodes go while the hardware is still registered. The manager was given the address
        // of a fixture member, so the hardware must be taken out before the fixture is destroyed.
        root.clear_children();
        vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    }
    // The scene text read into the root; the SubScene named "s".
    SubScene* load(const std::string& scene)
    {
        // The same file name is used for every load, so a later call in one test reads its own
        // text.
        files.Add("s.scene", "<Scene>" + scene + "</Scene>");
        if (!vexo::lib3d::node::ReadScene(root, vexo::filesystem::String("s.scene")))
            return nullptr;
        // Null when the read fails or when "s" is not a SubScene, so callers assert on the result
        // before using it.
        return dynamic_cast<SubScene*>(root.find_child(Atom("s"), true));
    }
    void walk()
    {
        // Entries of an earlier walk are dropped here, but hardware.target_draws is not cleared
        // and adds up over walks; tests that count draws allow for that or clear it themselves.
        list.clear();
        vexo::lib3d::node::render_subtree(&hardware, list, root);
    }
    std::size_t target_draws() const { return hardware.target_draws.size(); }
};

TEST_F(SubSceneTest, DrawsItsInnerSceneIntoTheTargetAndOnlyItsQuadIntoTheOuterList)
{
    SubScene* s = load(std::string(R"(<SubScene Name="s" Dimensions="256 128" Anchor="0.5 0.5" Opacity="0.5">)") +
                       kInner + "</SubScene>");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_type(), Atom("Node"));
    // The anchor is a fraction of the size: 0.5 * 256 puts the left edge at -128, and 0.5 * 128
    // puts the bottom at -64.
    const Rect b = s->GetBounds();
    EXPECT_EQ(b.x, -128);
    EXPECT_EQ(b.y, -64);
    EXPECT_EQ(b.width, 256);
    EXPECT_EQ(b.height, 128);
    // The target exists before the first walk, since loading the size already makes it.
    ASSERT_NE(s->get_render_target(&hardware), nullptr);
    EXPECT_EQ(s->get_render_target(&hardware)->get_width(), 256);
    EXPECT_EQ(s->get_render_target(&hardware)->get_height(), 128);

    walk();
    // The inner scene: cleared to transparent black, the plane in it.
    ASSERT_EQ(target_draws(), 1u);
    const particle_support::TargetDraw& inner = hardware.target_draws.front();
    EXPECT_EQ(inner.target, s->get_render_target(&hardware));
    EXPECT_TRUE(inner.clear);
    EXPECT_EQ(inner.models, 1u);
    EXPECT_FLOAT_EQ(inner.left, -32);
    EXPECT_FLOAT_EQ(inner.right, 32);
    // The camera is chosen during the walk; before one, or when nothing can be drawn, get_camera()
    // gives null.
    EXPECT_EQ(s->get_camera(), s->find_camera(Atom("inner")));

    // The outer list: the quad only, not the plane.
    ASSERT_EQ(list.entries.size(), 1u);
    const vexo::lib3d::hard::RenderModel& model = *list.entries.front();
    auto* quad = dynamic_cast<MemoryVertexBuffer*>(model.vertex_buffer);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad, s->get_quad_buffer(&hardware));
    EXPECT_EQ(quad->declaration, "PosTexDec");
    // Columns are x, y, z, u, v. The bounds -128..128 by -64..64 are moved by half a pixel, -0.5
    // in x and +0.5 in y, which under Direct3D 9 lines texels up with pixels: 128 becomes 127.5
    // and -64 becomes -63.5. v is 1 at the bottom and 0 at the top, so the picture stands upright.
    // Without an index buffer the two corners on the diagonal are written twice, giving six
    // vertices.
    const float want[6][5] = {{-128.5f, -63.5f, 0, 0, 1}, {-128.5f, 64.5f, 0, 0, 0}, {127.5f, -63.5f, 0, 1, 1},
                              {127.5f, -63.5f, 0, 1, 1},  {-128.5f, 64.5f, 0, 0, 0}, {127.5f, 64.5f, 0, 1, 0}};
    ASSERT_EQ(quad->in_use, 6);
    for (int v = 0; v < 6; ++v)
        for (int f = 0; f < 5; ++f)
            EXPECT_FLOAT_EQ(quad->At(v, f), want[v][f]) << v << ", " << f;
    EXPECT_EQ(model.index_buffer, nullptr);
    EXPECT_EQ(model.primitive_count, 2);
    EXPECT_EQ(model.vertex_count, 6);
    EXPECT_FALSE(model.texture_filtering);
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_EQ(model.textures[0].texture, s->get_render_target(&hardware)->get_texture());
    EXPECT_FALSE(model.textures[0].wrap);
    EXPECT_FALSE(model.textures[0].has_alpha);
    // Opaque white; the node's opacity is not applied.
    EXPECT_EQ(model.material->get_color(), vexo::Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(model.material->OpacityProperty().Get(), 1.0f);

    // Every draw renders the texture anew; the quad is written once.
    const int locks = quad->locks;
    walk();
    EXPECT_EQ(target_draws(), 2u);
    EXPECT_EQ(quad->locks, locks);
}

TEST_F(SubSceneTest, CamerasBelowRegisterInTheSubSceneAndItsDestructionLeavesNoneBehind)
{
    // One camera lies outside the SubScene, one directly in it and one a plain node deeper, to
    // show that registration goes to the nearest camera root at whatever depth.
    SubScene* s = load(std::string(R"(<CameraParallel Name="outer"/><SubScene Name="s" Dimensions="8 8">)") + kInner +
                       R"(<Node><CameraPerspective Name="deep"/></Node></SubScene>)");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(root.find_camera(Atom("outer")), nullptr);
    EXPECT_EQ(root.find_camera(Atom("inner")), nullptr);
    EXPECT_EQ(root.find_camera(Atom("deep")), nullptr);
    EXPECT_NE(s->find_camera(Atom("inner")), nullptr);
    EXPECT_NE(s->find_camera(Atom("deep")), nullptr);
    // The SubScene is its own camera root, which is what keeps its cameras out of the outer
    // registry.
    EXPECT_EQ(s->get_camera_root(), s);
    // Once removed from the root, the node belongs to the test, which has to delete it.
    root.remove_child(s);
    delete s; // the cameras leave the registry while it is whole
    EXPECT_EQ(root.get_cameras().size(), 1u);
}

TEST_F(SubSceneTest, NothingIsDrawnWithoutACameraFirstOrWithoutASize)
{
    // The last case must stay last: the code after the loop goes on with its scene, whose Width is
    // 16 and whose Height is not yet given.
    struct Case {
        const char* what;
        std::string scene;
    } cases[] = {
        {"a sprite before the camera", R"(<SubScene Name="s" Dimensions="16 16"><Plane/>)"
                                       R"(<CameraParallel/></SubScene>)"},
        {"no children", R"(<SubScene Name="s" Dimensions="16 16"/>)"},
        {"a negative Height", std::string(R"(<SubScene Name="s" Width="16" Height="-4">)") + kInner + "</SubScene>"},
        {"negative Dimensions", std::string(R"(<SubScene Name="s" Dimensions="-16 -16">)") + kInner + "</SubScene>"},
        {"only Width", std::string(R"(<SubScene Name="s" Width="16">)") + kInner + "</SubScene>"},
    };
    for (const Case& c : cases) {
        // Without this the "s" of the previous case would still be in the root and could be found
        // in place of the new one.
        root.clear_children();
        hardware.target_draws.clear();
        SubScene* s = load(c.scene);
        ASSERT_NE(s, nullptr) << c.what;
        walk();
        EXPECT_TRUE(list.entries.empty()) << c.what;
        EXPECT_TRUE(hardware.target_draws.empty()) << c.what;
        EXPECT_EQ(s->get_camera(), nullptr) << c.what;
    }
    // Only Width, then Height: drawn from then on.
    SubScene* s = dynamic_cast<SubScene*>(root.find_child(Atom("s"), true));
    ASSERT_NE(s, nullptr);
    scenetest::NoProvider provider;
    // The missing side arrives alone, after loading, and completes the size to 16 x 8, so the
    // target can be made now.
    ASSERT_TRUE(s->OnAttribute(provider, "Height", "8"));
    walk();
    EXPECT_EQ(list.entries.size(), 1u);
    // Back to 0: the target goes, nothing is drawn.
    s->set_size(0, 8);
    // A side of 0 releases a target that already existed, rather than merely skipping the draw.
    EXPECT_EQ(s->get_render_target(&hardware), nullptr);
    walk();
    EXPECT_TRUE(list.entries.empty());
}

TEST_F(SubSceneTest, ATargetTheDeviceCannotMakeLeavesTheNodeUndrawn)
{
    // Set before loading, because the target is requested while the scene is read. The load still
    // succeeds: the node catches the failure and stays without a target.
    hardware.refuse = true;
    SubScene* s = load(std::string(R"(<SubScene Name="s" Dimensions="16 16">)") + kInner + "</SubScene>");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_render_target(&hardware), nullptr);
    EXPECT_NO_THROW(walk());
    EXPECT_TRUE(list.entries.empty());
    // A reset with a device that works again makes it.
    hardware.refuse = false;
    // Taking the hardware out and putting it back acts as a device reset, and on registration the
    // node asks for its target again.
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    walk();
    EXPECT_EQ(list.entries.size(), 1u);
}

TEST_F(SubSceneTest, ACloneDrawsItsOwnCopyThroughItsOwnCamera)
{
    SubScene* s = load(std::string(R"(<SubScene Name="s" Dimensions="32 16" Anchor="1 0">)") + kInner + "</SubScene>");
    ASSERT_NE(s, nullptr);
    // The original is drawn first, so it already has a camera and a target that the clone must not
    // take over.
    walk();
    auto* copy = dynamic_cast<SubScene*>(s->clone());
    ASSERT_NE(copy, nullptr);
    root.add_child(copy, true);
    // Size and anchor are copied at once, while the registry and the chosen camera start empty and
    // are filled by the copy's first walk.
    EXPECT_TRUE(copy->get_cameras().empty());
    EXPECT_EQ(copy->get_camera(), nullptr);
    EXPECT_EQ(copy->get_width(), 32);
    EXPECT_EQ(copy->get_height(), 16);
    EXPECT_EQ(copy->get_anchor(), Vec2(1, 0));
    ASSERT_NE(copy->get_render_target(&hardware), nullptr);
    EXPECT_NE(copy->get_render_target(&hardware), s->get_render_target(&hardware));

    hardware.target_draws.clear();
    walk();
    // Targets are drawn in child order, the original first and the copy, added last, at index 1.
    ASSERT_EQ(hardware.target_draws.size(), 2u);
    EXPECT_EQ(hardware.target_draws[1].target, copy->get_render_target(&hardware));
    EXPECT_EQ(hardware.target_draws[1].models, 1u);
    ASSERT_NE(copy->get_camera(), nullptr);
    // The copy's camera is its own cloned first child, not a pointer into the original's children.
    EXPECT_EQ(copy->get_camera(), copy->get_children().front());
    EXPECT_NE(copy->get_camera(), s->get_camera());
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1]->textures[0].texture, copy->get_render_target(&hardware)->get_texture());
}

TEST_F(SubSceneTest, ADeviceResetMakesTheTargetAndTheQuadAnew)
{
    SubScene* s = load(std::string(R"(<SubScene Name="s" Dimensions="16 8">)") + kInner + "</SubScene>");
    ASSERT_NE(s, nullptr);
    walk();
    const int made = hardware.targets_made;
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    EXPECT_EQ(s->get_render_target(&hardware), nullptr);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    // Exactly one target is made, at registration and before any walk.
    EXPECT_EQ(hardware.targets_made, made + 1);
    walk();
    ASSERT_EQ(list.entries.size(), 1u);
    // The buffer is fetched again after the reset, since the one from before went with the old
    // device data.
    auto* quad = dynamic_cast<MemoryVertexBuffer*>(s->get_quad_buffer(&hardware));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->in_use, 6);
    // Vertex 5 is the top right corner: with anchor 0 and width 16 its x is 16 - 0.5 = 15.5.
    EXPECT_FLOAT_EQ(quad->At(5, 0), 15.5f);
    // A new anchor moves the quad at the next draw.
    s->set_anchor(Vec2(1, 1));
    walk();
    // Anchor 1 moves the right edge to 0, less the half pixel. The pointer from before is still
    // good, as the same buffer is rewritten.
    EXPECT_FLOAT_EQ(quad->At(5, 0), -0.5f);
}

TEST_F(SubSceneTest, AFailingInnerDrawPassesOnAndTheNodeDrawsAgainAfterwards)
{
    SubScene* s = load(std::string(R"(<SubScene Name="s" Dimensions="16 8">)") + kInner + "</SubScene>");
    ASSERT_NE(s, nullptr);
    // Appended behind the camera and the plane, so the inner draw has begun when it throws.
    auto* failing = new Failing(Atom("failing"), s);
    EXPECT_THROW(walk(), vexo::Gluck);
    // The exception must not leave the node in a half-drawn state, or later walks would treat its
    // children differently.
    EXPECT_TRUE(s->draws_own_children());
    // Deleting the node also takes it out of its parent, so the next walk meets just the camera
    // and the plane.
    delete failing;
    walk();
    EXPECT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(hardware.target_draws.back().models, 1u);
}

TEST_F(SubSceneTest, ValuesThatDoNotParseFailTheLoad)
{
    // A word, an empty value, and a single number where a pair is needed: each must make the whole
    // read fail, not fall back to a default.
    for (const char* bad : {R"(Width="wide")", R"(Height="")", R"(Dimensions="16")", R"(Anchor="1")"}) {
        root.clear_children();
        files.Add("bad.scene", std::string("<Scene><SubScene ") + bad + "/></Scene>");
        EXPECT_FALSE(vexo::lib3d::node::ReadScene(root, vexo::filesystem::String("bad.scene"))) << bad;
    }
}

} // namespace
