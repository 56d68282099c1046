// Roots: the size and its properties, the bounds, the layout pass gated by
// precaching, and the camera registry as cameras come and go.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "tests/support/scene_test_support.h"
#include "tests/support/tree_paths.h"
#include "tests/support/wait.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/camera_perspective.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/time.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Camera;
using vexo::lib3d::node::CameraParallel;
using vexo::lib3d::node::CameraPerspective;
using vexo::lib3d::node::CameraRoot;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Root;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// Each test builds its own roots instead of sharing one from the fixture, since several of them
// destroy a root or change its size midway.
struct RootTest : ::testing::Test {
    scenetest::SceneFiles files;
};

TEST_F(RootTest, SizeIsSetThroughSizeAndReadOnlyThroughWidthAndHeight)
{
    Root root(Atom("root"));
    // A new root reports -1 on both axes; the bounds test shows that such a root takes its bounds
    // from a camera instead.
    EXPECT_EQ(root.get_size(), Vec2(-1, -1));
    auto* width = root.FindProperty(Atom("Width"));
    auto* height = root.FindProperty(Atom("Height"));
    auto* size = root.FindProperty(Atom("Size"));
    ASSERT_TRUE(width && height && size);
    EXPECT_EQ(width->GetType(), 1);
    EXPECT_EQ(size->GetType(), 3);

    ASSERT_TRUE(size->SetFromString("320 240"));
    EXPECT_EQ(width->GetAsString(), "320");
    EXPECT_EQ(height->GetAsString(), "240");
    // The exception is caught by hand because its place and description are compared too.
    // ADD_FAILURE covers the case where the write goes through without throwing.
    try {
        width->SetFromString("100");
        ADD_FAILURE() << "Width was set";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "`anonymous-namespace'::EmptyMethod");
        EXPECT_EQ(error.description, "Cannot change root size");
    }
    EXPECT_THROW(height->SetFromString("100"), vexo::Gluck);
    // Neither refused write may leave a trace, so both numbers are still those set through Size.
    EXPECT_EQ(root.get_size(), Vec2(320, 240));

    // The scene attribute stores it too; other attributes are the node's.
    files.Add("size.scene", "<Scene Size=\"1024 768\" Position=\"1 2\"/>");
    ASSERT_TRUE(vexo::lib3d::node::ReadScene(root, vexo::filesystem::String("size.scene")));
    EXPECT_EQ(root.get_size(), Vec2(1024, 768));
    EXPECT_EQ(root.Position.Get(), Vec2(1, 2));
    // One number is not enough for a size: the bad attribute makes the whole read return false.
    files.Add("bad.scene", "<Scene Size=\"1024\"/>");
    EXPECT_FALSE(vexo::lib3d::node::ReadScene(root, vexo::filesystem::String("bad.scene")));
}

TEST_F(RootTest, BoundsComeFromTheSizeElseTheFirstParallelCamera)
{
    Root root(Atom("root"));
    // With neither a size nor a camera the bounds are an empty rectangle at the origin.
    EXPECT_EQ(root.GetBounds(), Rect(0, 0, 0, 0));
    auto* camera = new CameraParallel(Atom("camera"), &root);
    camera->Width.Set(800);
    camera->Height.Set(600);
    new CameraPerspective(Atom("other"), &root);
    EXPECT_EQ(root.GetBounds(), Rect(0, 0, 800, 600));
    // Once a size is set it wins over the camera: 1024 x 768 replaces the camera's 800 x 600.
    root.set_size(Vec2(1024, 768));
    EXPECT_EQ(root.GetBounds(), Rect(0, 0, 1024, 768));

    // Here the perspective camera registers first and the parallel one behind it keeps its default
    // size; the bounds stay empty.
    Root perspective(Atom("p"));
    new CameraPerspective(Atom("first"), &perspective);
    new CameraParallel(Atom("second"), &perspective);
    EXPECT_EQ(perspective.GetBounds(), Rect(0, 0, 0, 0));
}

TEST_F(RootTest, CamerasJoinTheRegistryOfTheirTreeAndLeaveTheOneTheyJoined)
{
    auto root = std::make_unique<Root>(Atom("root"));
    EXPECT_EQ(root->get_camera_root(), root.get());
    auto* group = new Node(Atom("group"), root.get());
    EXPECT_EQ(group->get_camera_root(), root.get());
    auto* first = new CameraParallel(Atom("ui"), root.get());
    auto* deep = new CameraPerspective(Atom("world"), group);
    // The same name as the first camera, to show that names need not be unique: a lookup returns
    // the one registered earliest.
    auto* twin = new CameraParallel(Atom("ui"), group);
    ASSERT_EQ(root->get_cameras().size(), 3u);
    // Cameras are listed in the order they were constructed, here ui, world, ui, so the nested
    // world camera sits at index 1.
    EXPECT_EQ(root->get_cameras()[1], deep);
    EXPECT_EQ(root->find_camera(Atom("ui")), first);
    EXPECT_EQ(root->find_camera(Atom("world")), deep);
    EXPECT_EQ(root->find_camera(Atom("none")), nullptr);
    EXPECT_EQ(first->get_registry(), root.get());

    // Deleting the camera takes it out of the registry, and the lookup falls through to the second
    // camera of that name.
    delete first;
    EXPECT_EQ(root->find_camera(Atom("ui")), twin);

    // A camera moved to another tree still leaves the registry it joined.
    Root other(Atom("other"));
    // Moving changes what get_camera_root finds by way of the parents, but does not register the
    // camera with the new root.
    other.add_child(deep, true);
    EXPECT_EQ(deep->get_camera_root(), &other);
    EXPECT_TRUE(other.get_cameras().empty());
    delete deep;
    // Of the three cameras registered, first and deep have been deleted, which leaves twin.
    EXPECT_EQ(root->get_cameras().size(), 1u);

    // A camera that outlives its tree finds the registry gone.
    group->remove_child(twin);
    // After remove_child the root no longer destroys twin, so the test takes ownership before the
    // root goes.
    std::unique_ptr<Node> kept(twin);
    root.reset();
    EXPECT_EQ(twin->get_registry(), nullptr);
    // The destructor runs with no registry left to leave and must cope with that.
    kept.reset();

    // In a free subtree, or without a parent: no registry.
    Node free(Atom("free"), nullptr);
    auto* loose = new CameraParallel(Atom("loose"), &free);
    EXPECT_EQ(free.get_camera_root(), nullptr);
    EXPECT_EQ(loose->get_registry(), nullptr);
    CameraParallel alone(Atom("alone"), nullptr);
    EXPECT_EQ(alone.get_registry(), nullptr);
}

// A camera that looks itself up in its registry while it is destroyed.
struct WatchingCamera : CameraParallel {
    WatchingCamera(const Atom& name, Node* parent, int* listed) : CameraParallel(name, parent), m_listed(listed) {}
    ~WatchingCamera() override
    {
        if (CameraRoot* registry = get_registry())
            *m_listed += registry->find_camera(Name.Get()) == this ? 1 : 0;
    }
    int* m_listed;
};

TEST_F(RootTest, ARootDestroysItsCamerasWhileItsRegistryLivesAndCopiesRegisterNone)
{
    int listed = 0;
    auto root = std::make_unique<Root>(Atom("root"));
    root->set_size(Vec2(10, 20));
    auto* camera = new WatchingCamera(Atom("camera"), root.get(), &listed);
    new WatchingCamera(Atom("child"), camera, &listed);
    // The layout is done before cloning so that the copy can be seen to take over the finished
    // state.
    root->ensure_layout();

    std::unique_ptr<Node> copy(root->clone());
    auto& rootCopy = dynamic_cast<Root&>(*copy);
    EXPECT_EQ(rootCopy.get_size(), Vec2(10, 20));
    EXPECT_TRUE(rootCopy.is_layout_done());
    EXPECT_TRUE(rootCopy.get_cameras().empty());
    ASSERT_EQ(rootCopy.get_children().size(), 1u);
    EXPECT_EQ(dynamic_cast<Camera&>(*rootCopy.get_children()[0]).get_registry(), nullptr);
    root.reset(); // the cameras below leave the registry as they go
    // One for the camera and one for its child: both still found themselves in a living registry.
    EXPECT_EQ(listed, 2);
    copy.reset();
}

TEST_F(RootTest, LayoutRunsOnceAtTheFirstRenderWithoutPendingPrecache)
{
    std::ifstream picture(std::string(test_support::TestDataFolder()) + "/atlas/quads.png", std::ios::binary);
    files.Add("gate.png", std::string(std::istreambuf_iterator<char>(picture), {}));
    files.Add("gate.atlas", "<Atlas TextureSrc=\"gate\"><Frame Name=\"red\" Rect=\"0 0 8 8\"/></Atlas>");
    Root root(Atom("root"));
    vexo::lib3d::hard::RenderList list;
    {
        // Constructing the atlas queues its precaching, which is what holds back the layout below.
        // It stays in scope until that work is finished.
        vexo::lib3d::material::TextureAtlas atlas(vexo::filesystem::String("gate.atlas"));
        ASSERT_TRUE(vexo::lib3d::material::has_pending_precache());
        // The root has no children to draw, so the render gets by without hardware. Two calls show
        // that repeating it does not force the layout while precaching is pending.
        root.render(nullptr, list);
        root.render(nullptr, list);
        EXPECT_FALSE(root.is_layout_done());
        // The first lambda is the condition to wait for; the second drives the precaching forward
        // step by step, with a short sleep after each step.
        ASSERT_TRUE(vexo_test::WaitFor(
            "the atlas to precache", [] { return !vexo::lib3d::material::has_pending_precache(); }, [] {
                vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }));
        root.render(nullptr, list);
        EXPECT_TRUE(root.is_layout_done());
    }

    // Both direct calls mark the layout as done without a render.
    Root other(Atom("other"));
    other.ensure_layout();
    EXPECT_TRUE(other.is_layout_done());
    Root third(Atom("third"));
    third.layout();
    EXPECT_TRUE(third.is_layout_done());
}

TEST_F(RootTest, VisitorsReachTheOperationsOfRootsAndCameras)
{
    struct Visitor : vexo::lib3d::node::NodeVisitor {
        using NodeVisitor::visit;
        void visit(Root&) override { seen += "root "; }
        void visit(Camera&) override { seen += "camera "; }
        void visit(Node&) override { seen += "node "; }
        std::string seen;
    } visitor;
    Root root(Atom("root"));
    CameraParallel parallel(Atom("a"), nullptr);
    CameraPerspective perspective(Atom("b"), nullptr);
    Node plain(Atom("c"), nullptr);
    // The calls go through Node pointers, so the recorded word depends on the object's real type.
    // Both camera kinds arrive at the Camera overload, hence "camera" twice.
    for (Node* node : std::initializer_list<Node*>{&root, &parallel, &perspective, &plain})
        node->accept(visitor);
    EXPECT_EQ(visitor.seen, "root camera camera node ");
}

} // namespace
