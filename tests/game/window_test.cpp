// Windows: layers and cameras of a window, modal stacking, the aggregate
// collection, precached copies, closing and appearing.
#include "game/src/window_manager.h"

#include <gtest/gtest.h>

#include "game/src/controls/control.h"
#include "game/src/controls/control_collection.h"
#include "game/src/layer.h"
#include "game/src/windows/window_definition.h"
#include "screen_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"

namespace {

using screen_test::RecordingWindow;
using screen_test::ScreenFixture;
using screen_test::Take;
using screen_test::Vec2;

// A screen ("S" over a.scene) with the cameras Default (200 x 100) and Hud
// (400 x 300) and the given window definitions; each window's controls file
// holds one button named after the file over the node InB.
class WindowScreen {
public:
    // The window definitions are pasted into the screen's XML, so they are fixed once Build has
    // run. The three controls files are added first, because a precached window reads its files
    // together with the screen. A file that is read only on showing may still be added or replaced
    // later, as bad.controls is below.
    explicit WindowScreen(const std::string& windows)
    {
        for (const char* name : {"one", "two", "three"})
            fixture.Add(std::string(name) + ".controls", std::string(R"(<Controls><Button Name=")") + name +
                                                             R"(" Node="InB" MinSize="10 10"/></Controls>)");
        screen = fixture.Build(R"(<Screen BackendClass="Recording"><Scene><Cameras>
  <Resource Path="default.camera"/><Resource Path="hud.camera" Name="Hud"/></Cameras>
  <Resource Path="a.scene"/></Scene>
  <Controls><Button Name="S" Node="InA"/></Controls>
  <Windows>)" + windows + "</Windows></Screen>");
        manager = screen->GetWindowManager();
    }

    // Makes a new window object on each call, even for a name shown before, and has it log its
    // events to fixture.log. An error thrown by ShowWindow passes through to the test. The
    // returned pointer lets a test go on asking about the window after it has closed.
    std::shared_ptr<RecordingWindow> Show(const std::string& name, bool modal)
    {
        auto window = std::make_shared<RecordingWindow>(name, &fixture.log);
        screen->ShowWindow(window, modal);
        return window;
    }

    // The names of the controls that receive touches, in order.
    std::string Touchable()
    {
        std::string names;
        manager->GetControls()->ForEach([&](const std::shared_ptr<game::controls::Control>& control) {
            names += (names.empty() ? "" : " ") + control->GetName().GetName();
        });
        return names;
    }

    // The order of these members matters: they are destroyed in reverse, so the screen goes before
    // the fixture whose log its windows write to. The manager is borrowed from the screen and must
    // not be used after it.
    ScreenFixture fixture;
    std::unique_ptr<game::BaseScreen> screen;
    game::WindowManager* manager = nullptr;
};

// Windows are capitalised and their buttons are not, so "One" in an expectation means a window
// event in the log and "one" means a button in Touchable().
const std::string kThree = R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls"/>
  <ExternalWindow Name="Two" Scene="b.scene" Controls="two.controls"/>
  <ExternalWindow Name="Three" Scene="b.scene" Controls="three.controls"/>)";

// "name(first child)@camera" per layer of the window.
std::string Describe(game::windows::WindowBase& window)
{
    std::string text;
    for (const auto& layer : window.GetLayers()->GetLayers()) {
        const auto* root = layer->GetRoot();
        // The first child tells which scene filled the layer: InA for a.scene, InB for b.scene. An
        // empty root gives "-".
        const std::string child = root->get_children().empty() ? "-" : root->get_children()[0]->Name.Get().GetName();
        text += (text.empty() ? "" : " ") + layer->GetName() + "(" + child + ")@" +
                (layer->GetCamera() ? layer->GetCamera()->Name.Get().GetName() : "none");
    }
    return text;
}

TEST(Windows, LayersAndCameras)
{
    struct Case {
        const char* definition;
        const char* expected;
    };
    // A window's own scene goes into the layer "Default". It comes after the listed layers unless
    // the list names it, in which case it keeps its listed place and takes the camera given there.
    // An unknown camera name falls back to Default for a listed layer but leaves the window's own
    // layer without a camera.
    const Case cases[] = {
        {R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls"/>)", "Default(InB)@Default"},
        {R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls" Camera="Hud"/>)", "Default(InB)@Hud"},
        {R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls">
              <Layers><Layer Name="Back" Scene="a.scene" Camera="Nobody"/></Layers></ExternalWindow>)",
         "Back(InA)@Default Default(InB)@Default"},
        {R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls">
              <Layers><Layer Name="Default" Camera="Hud"/><Layer Name="Top" Scene="a.scene"/></Layers></ExternalWindow>)",
         "Default(InB)@Hud Top(InA)@Default"},
        {R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls" Camera="Nobody"/>)",
         "Default(InB)@none"},
    };
    for (const Case& c : cases) {
        WindowScreen s(c.definition);
        auto window = s.Show("One", true);
        EXPECT_EQ(Describe(*window), c.expected) << c.definition;
        EXPECT_FALSE(window->GetLayers()->Clears());
    }
}

TEST(Windows, ModalStackingAndTheAggregate)
{
    WindowScreen s(kThree);
    EXPECT_EQ(s.Touchable(), "S");
    auto one = s.Show("One", false);
    EXPECT_EQ(s.Touchable(), "S one");
    auto two = s.Show("Two", true);
    // A modal window cuts off the touches of everything beneath it, here both the screen's button
    // and the one of window One.
    EXPECT_EQ(s.Touchable(), "two");
    auto three = s.Show("Three", true);
    EXPECT_EQ(s.Touchable(), "three");
    // Modality limits touches only: the covered windows keep their layer sets, one for each open
    // window, and the screen's own is not counted.
    EXPECT_EQ(s.manager->GetLayerSets().size(), 3u);
    three->Close();
    // Two is modal as well, so closing Three uncovers Two alone and not yet the screen.
    EXPECT_EQ(s.Touchable(), "two");
    two->Close();
    EXPECT_EQ(s.Touchable(), "S one");
    two->Close(); // not open: nothing
    EXPECT_EQ(s.Touchable(), "S one");
    one->Close();
    EXPECT_EQ(s.Touchable(), "S");
    // Two:OnClose stands here once although Close was called twice on that window.
    EXPECT_EQ(Take(s.fixture.log), "One:OnOpen Two:OnOpen Three:OnOpen Three:OnClose Two:OnClose One:OnClose");
    EXPECT_TRUE(s.manager->GetLayerSets().empty());
    EXPECT_FALSE(one->IsActive());
    EXPECT_EQ(one->GetControlCollection(), nullptr);
}

TEST(Windows, PrecachedWindowsShowIndependentCopies)
{
    WindowScreen s(R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls" Precached="true"
                                      Size="300 200"/>)");
    // Read with the screen file: the scene file may go now.
    s.fixture.Add("b.scene", "<Scene><Broken/></Scene>");
    auto first = s.Show("One", false);
    auto second = s.Show("One", false);
    auto* a = first->FindNode("Default");
    auto* b = second->FindNode("Default");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_FLOAT_EQ(a->get_width(), 300.0f);
    // Moves the node in the first copy only; a node shared between the copies would show x = 5 in
    // the second.
    a->find_child(vexo::Atom("InB"), true)->Position.Set(Vec2(5, 5));
    EXPECT_FLOAT_EQ(b->find_child(vexo::Atom("InB"), true)->Position.Get().x, 0.0f);
    EXPECT_EQ(s.Touchable(), "S one one");
}

TEST(Windows, InvisibleUntilTheFirstUpdateAndClosedDuringAnothersUpdate)
{
    WindowScreen s(kThree);
    auto one = s.Show("One", false);
    auto two = s.Show("Two", false);
    auto* root = one->FindNode("Default");
    EXPECT_FALSE(root->is_visible());
    // The definition gives no Size, so the root has no positive width until the first update takes
    // it from the camera.
    EXPECT_LE(root->get_width(), 0.0f);
    // One is updated before Two, so Two is closed while the same pass has yet to reach it. The
    // callback stays set and closes Two again in the second update, which must log nothing.
    one->onUpdate = [&] { two->Close(); };
    s.screen->Activate();
    s.screen->Update(0.1f);
    // OnAppear follows the window updates. Two was closed before its turn, so it gets neither
    // Update nor OnAppear, and its root stays invisible.
    EXPECT_EQ(Take(s.fixture.log),
              "One:OnOpen Two:OnOpen OnActivate OnStart Update One:Update Two:OnClose One:OnAppear");
    EXPECT_TRUE(root->is_visible());
    EXPECT_FLOAT_EQ(root->get_width(), 200.0f); // the window camera's size
    EXPECT_FALSE(two->FindNode("Default")->is_visible());
    s.screen->Update(0.1f);
    // OnAppear is sent once, so the second pass logs only the updates.
    EXPECT_EQ(Take(s.fixture.log), "Update One:Update");
}

TEST(Windows, AssertionsAndAlignment)
{
    WindowScreen s(R"(<ExternalWindow Name="One" Scene="b.scene" Controls="one.controls" AlignToCamera="true"
                                      Size="100 60"/>
                      <ExternalWindow Name="NoControls" Scene="b.scene"/>
                      <ExternalWindow Name="NoScene" Scene="missing.scene" Controls="one.controls"/>
                      <ExternalWindow Name="BadControls" Scene="b.scene" Controls="bad.controls"/>)");
    s.fixture.Add("bad.controls", "<Controls><Nothing/></Controls>");
    // The first two texts are the failed assertions' own expressions: a window needs both its
    // controls and its scene.
    const std::pair<const char*, const char*> failures[] = {
        {"NoControls", "controlsRes.get()"},
        {"NoScene", "sceneRes.get()"},
        // The controls file's refusal, with its line and what was not taken.
        {"BadControls", "bad.controls:1: element <Nothing> is not taken here"},
    };
    for (const auto& [name, expected] : failures) {
        try {
            s.Show(name, true);
            ADD_FAILURE() << name;
        } catch (const vexo::Gluck& error) {
            // A bare "load() failed" does not say which file was meant, so the place is put in
            // front to make a mismatch readable. The expected texts are all compared with the
            // description alone.
            const std::string text = error.description == "load() failed" ? error.place + ": " + error.description
                                                                           : error.description;
            EXPECT_EQ(text, expected) << name;
        }
    }
    // A show that throws must leave no half-opened window behind.
    EXPECT_TRUE(s.manager->GetOpenWindows().empty());
    // A window that was never shown has no manager, so Close throws, whereas closing a window a
    // second time does nothing.
    RecordingWindow never("One", &s.fixture.log);
    try {
        never.Close();
        FAIL();
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, "windowManager");
    }
    try {
        s.Show("Nameless", true);
        FAIL();
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, "iter != pr->entries.end()");
    }
    // The camera is moved before the window is shown, since alignment is checked without any
    // update. With a Size of 100 x 60 the corner lands at (10 - 50, 20 - 30) = (-40, -10).
    s.screen->GetCamera("Default")->Position.Set(Vec2(10, 20));
    auto one = s.Show("One", true);
    // Centred on the camera: its corner half the root's size below and left.
    EXPECT_FLOAT_EQ(one->FindNode("Default")->Position.Get().x, 10.0f - 50.0f);
    EXPECT_FLOAT_EQ(one->FindNode("Default")->Position.Get().y, 20.0f - 30.0f);
}

} // namespace
