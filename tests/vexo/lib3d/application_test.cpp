// The engine's scene application: the cursor following the mouse, "Down"
// and "Up" broadcasts, the cursor scene (changes and errors), precaching,
// and the cursor drawn over a frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/user_test_hooks.h"
#include "tests/support/render_support.h"
#include "tests/support/scene_app.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"

namespace {

namespace hooks = platform::win32_test;
using scene_app::SceneApp;
using Vector2 = vexo::lib3d::node::Node::Vector2;

// The camera's 1024 x 768 differs from the 800 x 600 window, so a position in plain pixels would
// fail the checks. Cursor has a parent and a child, which lets the broadcast test tell its subtree
// from the nodes above it.
const char* const kCursorScene = R"(<Scene>
  <CameraParallel Name="Camera" Width="1024" Height="768" NearPlane="-10" FarPlane="10"/>
  <Node Name="Pointer"><Node Name="Cursor"><Node Name="Tip"/></Node></Node>
</Scene>)";

// Connected to a node's Position, it counts how often the position is written, which the value
// alone cannot show.
struct MoveCounter {
    void Hit() { ++hits; }
    int hits = 0;
};

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("cursor.scene", kCursorScene);
        // Each of these two scenes lacks one thing: the first has the camera but no node named
        // Cursor, the second has the cursor but names its camera Eye.
        folder.Write("no_cursor.scene", R"(<Scene><CameraParallel Name="Camera"/><Node Name="Arrow"/></Scene>)");
        folder.Write("no_camera.scene", R"(<Scene><CameraParallel Name="Eye"/><Node Name="Cursor"/></Scene>)");
        // This one is well-formed with an element the reader does not know, while the next does
        // not even parse, as its Node is never closed. The two give different errors.
        folder.Write("broken.scene", R"(<Scene><NoSuchNode/></Scene>)");
        folder.Write("malformed.scene", R"(<Scene><Node></Scene>)");
        // Flushed here and again in TearDown, so that input injected by one test is not left for
        // the window of the next.
        hooks::FlushMessages();
    }
    void TearDown() override { hooks::FlushMessages(); }

    vexo_test::TempFolder folder;
};

TEST_F(CursorTest, CursorNodeFollowsTheMouseOverTheCameraSizeOnlyWhenItMoves)
{
    SceneApp app(folder.path().string());
    EXPECT_EQ(vexo::lib3d::Application::get_instance(), &app);
    EXPECT_EQ(app.get_cursor_root()->Name.Get(), vexo::Atom("lib3d::Application::cursor_root"));
    EXPECT_TRUE(app.get_cursor_root()->is_visibility_root());
    RECT client{};
    GetClientRect(app.Handle(), &client);
    // The expected positions below hold only for a client area of 800 x 600, so the test stops
    // here if the window came out otherwise.
    ASSERT_EQ(client.right - client.left, 800);
    ASSERT_EQ(client.bottom - client.top, 600);

    app.change_cursor(vexo::filesystem::String("cursor"));
    vexo::lib3d::node::Node* cursor = app.get_cursor_node();
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(app.get_cursor_camera(), nullptr);
    MoveCounter moves;
    // Connected after the scene is loaded, so only the writes made by the updates are counted.
    cursor->Position.ConnectPlain(&moves, &MoveCounter::Hit);

    struct Case {
        int x, y;
        Vector2 expected;
    };
    // The expected x is (x / 800 - 0.5) * 1024 and y is (0.5 - y / 600) * 768, as the scene's y
    // axis points up. For 200, 450 that gives -0.25 * 1024 = -256 and -0.25 * 768 = -192.
    for (const Case& c :
         {Case{0, 0, {-512, 384}}, Case{400, 300, {0, 0}}, Case{800, 600, {512, -384}}, Case{200, 450, {-256, -192}}}) {
        hooks::InjectMouseMove(app.Handle(), c.x, c.y);
        app.Update(0.01f);
        EXPECT_FLOAT_EQ(cursor->Position.Get().x, c.expected.x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(cursor->Position.Get().y, c.expected.y) << c.x << "," << c.y;
    }
    // One write for each of the four moves: x and y are set together.
    EXPECT_EQ(moves.hits, 4);
    // A still mouse writes nothing.
    app.Update(0.01f);
    app.Update(0.01f);
    EXPECT_EQ(moves.hits, 4);
}

TEST_F(CursorTest, ZeroClientSizeLeavesTheCursorWhereItWas)
{
    // A window without a client area, as a minimised one: the position would
    // not be a number.
    for (const auto& size : {std::pair{0, 300}, std::pair{400, 0}, std::pair{0, 0}}) {
        SceneApp app(folder.path().string(), "-nofullscreen", size.first, size.second);
        RECT client{};
        GetClientRect(app.Handle(), &client);
        // One side of zero is enough, as each axis is divided by its own side.
        ASSERT_TRUE(client.right - client.left == 0 || client.bottom - client.top == 0)
            << client.right << " x " << client.bottom;
        app.change_cursor(vexo::filesystem::String("cursor"));
        vexo::lib3d::node::Node* cursor = app.get_cursor_node();
        MoveCounter moves;
        cursor->Position.ConnectPlain(&moves, &MoveCounter::Hit);
        hooks::InjectMouseMove(app.Handle(), 10, 10);
        app.Update(0.01f);
        app.Update(0.01f);
        // No write at all is allowed, and the node keeps the origin it was loaded with. A position
        // that is not a number would also fail the two comparisons, since it equals nothing.
        EXPECT_EQ(moves.hits, 0);
        EXPECT_EQ(cursor->Position.Get().x, 0.0f);
        EXPECT_EQ(cursor->Position.Get().y, 0.0f);
    }
}

TEST_F(CursorTest, LeftAndRightButtonsBroadcastDownAndUpToTheCursorSubtree)
{
    SceneApp app(folder.path().string());
    std::vector<std::string> heard;
    // Nothing happens without a cursor scene.
    hooks::InjectMouseButton(app.Handle(), 0, true);
    // The press is handled here, before the scene is loaded, so it cannot turn up later as one
    // more "Down" in the list.
    app.Pump();
    app.change_cursor(vexo::filesystem::String("cursor"));
    // Tip lies below the cursor node and Pointer above it. A "parent" in the list would mean that
    // the broadcast went up the tree or started at the root.
    vexo::lib3d::node::Node* tip = app.get_cursor_root()->find_child(vexo::Atom("Tip"), true);
    vexo::lib3d::node::Node* pointer = app.get_cursor_root()->find_child(vexo::Atom("Pointer"), true);
    for (const char* event : {"Down", "Up"}) {
        tip->get_broadcast().subscribe(vexo::Atom(event), [&heard, event] { heard.push_back(event); });
        pointer->get_broadcast().subscribe(vexo::Atom(event), [&heard] { heard.push_back("parent"); });
    }
    struct Press {
        int button;
        bool down;
    };
    for (const Press& p :
         {Press{0, true}, Press{0, false}, Press{1, true}, Press{1, false}, Press{2, true}, Press{2, false}}) {
        hooks::InjectMouseButton(app.Handle(), p.button, p.down);
        app.Pump();
    }
    // Six messages give four entries: button 2 broadcasts nothing, and buttons 0 and 1 sound the
    // same to the listener.
    EXPECT_EQ(heard, (std::vector<std::string>{"Down", "Up", "Down", "Up"}));
    // The same broadcast without a mouse message; Tip hears it and Pointer does not, so the list
    // grows by one.
    app.broadcast_cursor_event(vexo::Atom("Down"));
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(CursorTest, ChangeCursorKeepsTheNameAndReplacesOrDropsTheScene)
{
    SceneApp app(folder.path().string());
    app.change_cursor(vexo::filesystem::String("cursor"));
    vexo::lib3d::node::Node* first = app.get_cursor_node();
    ASSERT_NE(first, nullptr);
    // The same name again reads nothing: the file is gone and the nodes stay.
    std::filesystem::remove(folder.path() / "cursor.scene");
    EXPECT_NO_THROW(app.change_cursor(vexo::filesystem::String("cursor")));
    EXPECT_EQ(app.get_cursor_node(), first);
    // The empty name drops the scene.
    app.change_cursor(vexo::filesystem::String());
    // Only the loaded scene goes; the cursor root itself stays for the next one.
    EXPECT_TRUE(app.get_cursor_root()->get_children().empty());
    EXPECT_EQ(app.get_cursor_node(), nullptr);
    EXPECT_EQ(app.get_cursor_camera(), nullptr);
    EXPECT_EQ(app.get_cursor_name().str(), "");
    // With a null first argument load_root returns null and raises nothing, although the file is
    // gone as well.
    EXPECT_EQ(app.load_root(nullptr, vexo::filesystem::String("cursor"), vexo::Atom("Camera")), nullptr);
}

TEST_F(CursorTest, CursorScenesThatDoNotFitRaiseTheirErrorsOnce)
{
    struct Case {
        const char* name;
        const char* place;
        const char* description;
        bool cameraKept;
    };
    SceneApp app(folder.path().string());
    // The place tells how far the change came. Only "no_cursor" gets through load_root, so only
    // there is the camera kept. The cases share one application, so "no_camera" also shows that
    // the camera of the case before it is dropped.
    for (const Case& c : {Case{"no_cursor", "vexo::lib3d::Application::change_cursor", "Cursor node not found", true},
                          Case{"no_camera", "vexo::lib3d::Application::load_root", "Camera not found", false},
                          Case{"missing", "vexo::lib3d::Application::load_root", "load() failed", false},
                          // What the reader did not take, with its file and line.
                          Case{"broken", "vexo::lib3d::Application::load_root",
                               "broken.scene:1: element <NoSuchNode> is not taken here", false},
                          Case{"malformed", "vexo::lib3d::Application::load_root", "load() failed", false}}) {
        try {
            app.change_cursor(vexo::filesystem::String(c.name));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const vexo::GluckBadResource& gluck) {
            EXPECT_EQ(gluck.place, c.place) << c.name;
            EXPECT_EQ(gluck.description, c.description) << c.name;
            // The error names the file with its extension, not the bare name that was asked for.
            EXPECT_EQ(gluck.resource.str(), std::string(c.name) + ".scene");
        }
        // The name is stored even when the change fails. That is why the same call further down
        // returns without a second error.
        EXPECT_EQ(app.get_cursor_name().str(), c.name);
        EXPECT_EQ(app.get_cursor_node(), nullptr);
        EXPECT_EQ(app.get_cursor_camera() != nullptr, c.cameraKept) << c.name;
        // The name was kept: asking again does nothing.
        EXPECT_NO_THROW(app.change_cursor(vexo::filesystem::String(c.name)));
        // A click without a cursor node is heard by nobody.
        app.broadcast_cursor_event(vexo::Atom("Down"));
    }
}

TEST_F(CursorTest, PrecachingLastsWhileTexturesWaitAndTheCursorIsDrawnOverTheFrame)
{
    // A white 16 x 16 picture as the cursor, its tip at the node's origin.
    folder.Write("pictures/white.ppm", "P6 16 16 255\n" + std::string(16 * 16 * 3, '\xff'));
    // The camera has the window's size, so one unit is one pixel. The anchor puts the picture's
    // top left corner at the node, and without filtering its edges stay sharp.
    folder.Write("picture.scene", R"(<Scene>
  <CameraParallel Name="Camera" Width="800" Height="600" NearPlane="-10" FarPlane="10"/>
  <Sprite Name="Cursor" Src="pictures/white" Anchor="0 1" FilterTexture="false"/>
</Scene>)");
    SceneApp app(folder.path().string());
    // The hardware is there only after Initialize; the tests above do without it because they draw
    // nothing.
    app.Initialize();
    ASSERT_NE(app.get_hardware(), nullptr);
    EXPECT_FALSE(app.is_precaching());
    app.change_cursor(vexo::filesystem::String("picture"));
    hooks::InjectMouseMove(app.Handle(), 100, 50);
    app.Update(0.01f);
    EXPECT_TRUE(app.is_precaching());
    EXPECT_GT(app.get_precache_pending(), 0);
    // The picture loads on the background loader's thread.
    EXPECT_TRUE(vexo_test::WaitFor("the cursor's picture to precache", [&app] { return !app.is_precaching(); }, [&app] {
        // The pause gives the loader's thread time, and the update after it lets the application
        // go on with the picture while the test waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        app.Update(0.01f);
    }));

    auto* hardware = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(app.get_hardware());
    ASSERT_NE(hardware, nullptr);
    ASSERT_TRUE(hardware->start_frame());
    vexo::lib3d::hard::RenderList list;
    list.clear_color = vexo::Color(1, 0, 0, 1);
    // The list is drawn first because it clears the frame to red; after render_cursor it would
    // wipe the cursor out.
    hardware->render(list, hardware);
    app.render_cursor(hardware);
    // Read before end_frame, since a back buffer need not keep its contents once it is presented.
    const render_support::Pixels pixels = render_support::ReadBackBuffer(*hardware);
    hardware->end_frame();
    // White right of and below the pointer's place, the red frame elsewhere.
    EXPECT_EQ(render_support::Rgb(pixels.At(108, 58)), 0xFFFFFFu);
    EXPECT_EQ(render_support::Rgb(pixels.At(95, 58)), 0xFF0000u);
    EXPECT_EQ(render_support::Rgb(pixels.At(108, 45)), 0xFF0000u);
    EXPECT_EQ(render_support::Rgb(pixels.At(400, 300)), 0xFF0000u);
}

} // namespace
