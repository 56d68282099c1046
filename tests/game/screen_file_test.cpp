// Screen files: layers, cameras, sizes, back ends and every error text.
#include "game/src/screen_definition.h"

#include <gtest/gtest.h>

#include "game/src/controls/control_collection.h"
#include "game/src/layer.h"
#include "game/src/properties.h"
#include "screen_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace {

using screen_test::Log;
using screen_test::RecordingBackend;
using screen_test::ScreenFixture;

// The two files differ in size, 200x100 and 400x300, so a layer's size tells which camera it got.
// The first has no Name and is therefore filed as "Default", the name a layer without a Camera
// attribute uses.
const std::string kCameras =
    R"(<Cameras><Resource Path="default.camera"/><Resource Path="hud.camera" Name="Hud"/></Cameras>)";

// "name(first child)@camera WxH" per layer, bottom first.
std::string Describe(game::BaseScreen& screen)
{
    // A layer "Hud" whose root has the first child InB reads "Hud(InB)@Hud 400x300". A root
    // without children shows "-", and a layer without a name starts at the bracket, as in
    // "(-)@Default 200x100". Only the first child is shown, so the scene files of these tests hold
    // one node each.
    std::string text;
    for (const auto& layer : screen.GetLayers()->GetLayers()) {
        const auto* root = layer->GetRoot();
        const std::string child = root->get_children().empty() ? "-" : root->get_children()[0]->Name.Get().GetName();
        char size[48];
        std::snprintf(size, sizeof size, " %gx%g", root->get_width(), root->get_height());
        text += (text.empty() ? "" : " ") + layer->GetName() + "(" + child + ")@" +
                layer->GetCamera()->Name.Get().GetName() + size;
    }
    return text;
}

TEST(ScreenFiles, LayersCamerasAndSizes)
{
    // The scene text goes between the Scene tags, and expected is what Describe returns for the
    // finished screen.
    struct Case {
        const char* what;
        std::string scene;
        const char* expected;
    };
    // A Resource directly in Scene makes the layer "Default"; each Layer then goes on top of those
    // before it. Naming "Default" again moves that layer up instead of adding a second, and its
    // content changes only if a scene is given. In the last row both cameras lack a Name, so both
    // want "Default": hud.camera is read first and keeps it, hence 400x300.
    const Case cases[] = {
        {"resource then layers, sizes from the cameras",
         kCameras +
             R"(<Resource Path="a.scene"/><Layers><Layer Name="Hud" Scene="b.scene" Camera="Hud"/><Layer/></Layers>)",
         "Default(InA)@Default 200x100 Hud(InB)@Hud 400x300 (-)@Default 200x100"},
        {"Default again without a scene: moved on top with its new camera",
         kCameras +
             R"(<Resource Path="a.scene"/><Layers><Layer Name="X" Scene="b.scene"/><Layer Name="Default" Camera="Hud"/></Layers>)",
         "X(InB)@Default 200x100 Default(InA)@Hud 400x300"},
        {"Default again with a scene: replaced, on top",
         kCameras +
             R"(<Resource Path="a.scene"/><Layers><Layer Name="X" Scene="a.scene"/><Layer Name="Default" Scene="b.scene"/></Layers>)",
         "X(InA)@Default 200x100 Default(InB)@Default 200x100"},
        {"Size for every layer",
         kCameras + R"(<Resource Path="a.scene"/><Layers><Layer Name="Hud" Camera="Hud"/></Layers>)",
         "Default(InA)@Default 1024x768 Hud(-)@Hud 1024x768"},
        {"first camera name wins",
         R"(<Camera><Resource Path="hud.camera"/></Camera><Cameras><Resource Path="default.camera"/></Cameras><Resource Path="a.scene"/>)",
         "Default(InA)@Default 400x300"},
    };
    // A new fixture for each case, so that no file, screen or log entry carries over.
    for (const Case& c : cases) {
        ScreenFixture fixture;
        // The attribute is picked by the text of the case, so a change to that description must be
        // made here too. With it, each root gets 1024x768 whatever its camera's size.
        const std::string size = std::string(c.what) == "Size for every layer" ? " Size=\"1024 768\"" : "";
        auto screen = fixture.Build("<Screen><Scene RootName=\"x\"" + size + ">" + c.scene + "</Scene></Screen>");
        EXPECT_EQ(Describe(*screen), c.expected) << c.what;
    }
}

TEST(ScreenFiles, SecondSceneReplacesLayersAndAddsNewCameras)
{
    ScreenFixture fixture;
    // Layers and cameras are treated differently by a second Scene: its layers replace the earlier
    // ones, while its cameras join those already there. The unnamed hud.camera would be another
    // "Default" and is dropped; the same file under the name "Hud" is added.
    auto screen = fixture.Build(R"(<Screen>
  <Scene><Camera><Resource Path="default.camera"/></Camera><Resource Path="a.scene"/></Scene>
  <Scene><Camera><Resource Path="hud.camera"/><Resource Path="hud.camera" Name="Hud"/></Camera>
    <Layers><Layer Name="Only" Scene="b.scene" Camera="Hud"/></Layers></Scene>
  <Properties><Property Name="Speed" Value="3"/></Properties>
</Screen>)");
    EXPECT_EQ(Describe(*screen), "Only(InB)@Hud 400x300");
    // The first "Default" camera stays.
    EXPECT_FLOAT_EQ(screen->GetCamera("Default")->GetBounds().width, 200.0f);
    // The default camera is the one filed under "Default", and an unknown camera name is answered
    // with null, not with an exception.
    EXPECT_EQ(screen->GetDefaultCamera(), screen->GetCamera("Default"));
    EXPECT_EQ(screen->GetCamera("Nobody"), nullptr);
    ASSERT_NE(screen->GetProperties(), nullptr);
    EXPECT_EQ(screen->GetProperties()->GetInt(vexo::Atom("Speed"), 0), 3);
    // A layer's root can be found by the layer's name. The "Default" layer of the first Scene is
    // gone, so its name finds nothing.
    EXPECT_NE(screen->FindNode("Only"), nullptr);
    EXPECT_EQ(screen->FindNode("Default"), nullptr);
}

TEST(ScreenFiles, ControlsFindTheirNodesInEveryLayerAndTheBackEndIsAttached)
{
    // The fixture is declared before the screens, so they are destroyed first, while the game root
    // they refer to still exists.
    ScreenFixture fixture;
    // Controls has to follow Scene, because each button looks up its Node among the layers loaded
    // so far; the other order is an error, tested in EveryErrorText. InA lies in the layer
    // "Default" and InB in "Hud", so the two buttons need a search across layers.
    auto screen = fixture.Build(R"(<Screen BackendClass="Recording">
  <Scene>)" + kCameras + R"(<Resource Path="a.scene"/><Layers><Layer Name="Hud" Scene="b.scene"/></Layers></Scene>
  <Controls><Button Name="One" Node="InA"/><Button Name="Two" Node="InB"/></Controls>
</Screen>)");
    ASSERT_NE(screen->GetControls(), nullptr);
    EXPECT_NE(screen->GetControls()->FindButton(vexo::Atom("Two")), nullptr);
    ASSERT_NE(screen->GetBackend(), nullptr);
    // The site is the link from a back end to its screen, and it is set by the time the screen is
    // handed out.
    EXPECT_EQ(screen->GetBackend()->GetSite(), screen.get());
    // Addresses are compared: the screen refers to the root and the factory it was built with and
    // holds no copies of them.
    EXPECT_EQ(&screen->GetRoot(), fixture.root.get());
    EXPECT_EQ(&screen->GetControlFactory(), &fixture.root->GetControlFactory());
    // A loading screen without a back end is built too.
    auto loading = fixture.Build("<Screen><Scene>" + kCameras + R"(<Resource Path="a.scene"/></Scene></Screen>)", true);
    // The loading flag picks the class of the screen. The back end stays null because the file
    // names no BackendClass.
    EXPECT_NE(dynamic_cast<game::LoadingScreen*>(loading.get()), nullptr);
    EXPECT_EQ(loading->GetBackend(), nullptr);
}

TEST(ScreenFiles, ADefinitionServesOneScreen)
{
    ScreenFixture fixture;
    fixture.Add("one.screen", "<Screen><Scene>" + kCameras + R"(<Resource Path="a.scene"/></Scene></Screen>)");
    // The definition is driven by hand here, since ScreenReferenceDefinition::CreateScreen would
    // hide it and allow no second call.
    game::ScreenDefinition definition(fixture.root->GetBackendFactory(), &fixture.root->GetControlFactory());
    vexo::xml::Root document(definition, std::string("Screen"));
    vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(vexo::filesystem::String("one.screen")));
    ASSERT_TRUE(stream.Parse(document));
    // CreateScreen hands the roots and cameras over to the screen, which leaves both lists of the
    // definition empty.
    auto screen = definition.CreateScreen(*fixture.root, false);
    EXPECT_TRUE(definition.GetRoots().empty());
    EXPECT_TRUE(definition.GetCameras().empty());
    // The second call finds no root and throws. FAIL is reached only if it returns.
    try {
        definition.CreateScreen(*fixture.root, false);
        FAIL();
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description,
                  "Unable to construct screen without a root node. Maybe you've double-called CreateScreen?");
    }
    // The failed call takes nothing away from the screen that was already built.
    EXPECT_NE(screen->GetCamera("Hud"), nullptr);
}

TEST(ScreenFiles, EveryErrorText)
{
    ScreenFixture fixture;
    // Each file fails in its own way: empty.camera is well formed but holds no camera, the broken
    // ones hold an attribute value or element the reader refuses, the malformed ones have an
    // unclosed tag, and self.camera includes itself.
    fixture.Add("empty.camera", "<Camera/>");
    fixture.Add("broken.camera", "<Camera><CameraParallel Width=\"wide\"/></Camera>");
    fixture.Add("broken.scene", "<Scene><NoSuchNode/></Scene>");
    fixture.Add("malformed.scene", "<Scene><Node></Scene>");
    fixture.Add("malformed.camera", "<Camera><CameraParallel></Camera>");
    fixture.Add("self.camera", R"(<Camera><Resource Path="self.camera"/></Camera>)");
    // A valid Scene for the cases whose error lies elsewhere in the file.
    const std::string scene = "<Scene>" + kCameras + R"(<Resource Path="a.scene"/></Scene>)";
    const std::string loadFailed = "game::ScreenReferenceDefinition::CreateScreen: load() failed";
    // The line is 1 in each of these texts because the cases are written without line breaks; a
    // break inside a case would change the number expected.
    const std::string refused = "game::ScreenReferenceDefinition::CreateScreen: test.screen:1: ";
    const std::string notTaken = "is not taken (no such attribute, or a value of another kind)";
    // The flag loading is false unless a row sets it, as the row does that gives a loading screen
    // a back end of the wrong kind.
    struct Case {
        std::string file;
        std::string expected;
        bool loading = false;
    };
    // The place before the colon tells which step failed. Something well formed but not taken is
    // reported with file and line, and that file is the included one when the fault lies there, as
    // in broken.scene:1. Text that is not well formed, a missing file, an empty camera file and a
    // self-including one give just "load() failed".
    const Case cases[] = {
        {"<Screen/>", "game::ScreenDefinition::CreateScreen: Unable to construct screen without a root node. Maybe "
                      "you've double-called CreateScreen?"},
        {"<Screen><Scene>" + kCameras + "</Scene></Screen>",
         "game::ScreenDefinition::CreateScreen: Unable to construct screen without a root node. Maybe you've "
         "double-called CreateScreen?"},
        {"<Screen><Controls/>" + scene + "</Screen>",
         "game::ScreenDefinition::OnNode: Cannot load controls if a root screen node isn't defined"},
        // A layer's camera the screen lacks: refused at the layer's line.
        {"<Screen><Scene>" + kCameras + R"(<Layers><Layer Name="X" Camera="Nobody"/></Layers></Scene></Screen>)",
         "game::ScreenReferenceDefinition::CreateScreen: test.screen:1: <Layer> \"X\": Camera \"Nobody\" is no camera "
         "of the screen (allowed: Default, Hud)"},
        {"<Screen BackendClass=\"Nobody\">" + scene + "</Screen>",
         "game::ScreenDefinition::OnEndNode: Unable to create screen backend class named \"Nobody\""},
        {"<Screen BackendClass=\"Recording\">" + scene + "</Screen>",
         "game::ScreenDefinition::CreateScreen: ScreenBackend of LoadingScreen is not LoadingScreenBackend", true},
        {R"(<Screen><Scene><Layers><Layer Scene="broken.scene"/></Layers></Scene></Screen>)",
         "game::SceneLoader::LoadRoot: broken.scene:1: element <NoSuchNode> is not taken here"},
        {R"(<Screen><Scene><Cameras><Resource Path="empty.camera"/></Cameras></Scene></Screen>)",
         "game::CameraDefinition::OnNode: load() failed"},
        {R"(<Screen><Scene><Cameras><Resource Path="broken.camera"/></Cameras></Scene></Screen>)",
         "game::CameraDefinition::OnNode: broken.camera:1: <CameraParallel>: attribute Width=\"wide\" " + notTaken},
        {R"(<Screen><Scene><Cameras><Resource Path="missing.camera"/></Cameras></Scene></Screen>)",
         "game::CameraDefinition::OnNode: load() failed"},
        // What the reader did not take, with its line.
        {"<Screen><Scene><Cameras><NoSuchCamera/></Cameras></Scene></Screen>",
         refused + "element <NoSuchCamera> is not taken here"},
        {"<Screen><Scene><Cameras><Node/></Cameras></Scene></Screen>", refused + "element <Node> is not taken here"},
        {"<Screen><Scene Colour=\"red\"/></Screen>", refused + "<Scene>: attribute Colour=\"red\" " + notTaken},
        {"<Screen><Scene><Layers><Layer Colour=\"red\"/></Layers></Scene></Screen>",
         refused + "<Layer>: attribute Colour=\"red\" " + notTaken},
        {"<Screen><Scene Size=\"big\"/></Screen>", refused + "<Scene>: attribute Size=\"big\" " + notTaken},
        {"<Screen><Extra/></Screen>", refused + "element <Extra> is not taken here"},
        {"<Screen Extra=\"1\"/>", refused + "<Screen>: attribute Extra=\"1\" " + notTaken},
        {"<Menu/>", refused + "element <Menu> is not taken here"},
        {"<Screen>", loadFailed},
        {R"(<Screen><Scene><Layers><Layer Scene="malformed.scene"/></Layers></Scene></Screen>)",
         "game::SceneLoader::LoadRoot: load() failed"},
        {R"(<Screen><Scene><Cameras><Resource Path="malformed.camera"/></Cameras></Scene></Screen>)",
         "game::CameraDefinition::OnNode: load() failed"},
        {R"(<Screen><Scene><Cameras><Resource Path="self.camera"/></Cameras></Scene></Screen>)",
         "game::CameraDefinition::OnNode: load() failed"},
        {"<Screen>" + scene + R"(<Windows><ExternalWindow Name="W"/><ExternalWindow Name="W"/></Windows></Screen>)",
         "~game/src/windows/window_definition.cpp: iter == pr->entries.end()"},
        {"<Screen>" + scene + R"(<Windows><ExternalWindow Name="W" Colour="red"/></Windows></Screen>)",
         refused + "<ExternalWindow>: attribute Colour=\"red\" " + notTaken},
    };
    // One fixture serves all the rows, since Build puts each text under the same file name and a
    // failed build leaves no screen behind.
    for (const Case& c : cases) {
        // A file that builds gives an empty string, which matches no row, so a lost error fails
        // either comparison below.
        const std::string error = fixture.BuildError(c.file, c.loading);
        // "~": the error holds the text (the parser's own words follow).
        if (c.expected[0] == '~')
            EXPECT_NE(error.find(c.expected.substr(1)), std::string::npos) << c.file << "\n" << error;
        else
            EXPECT_EQ(error, c.expected) << c.file;
    }
}

// The smallest loading back end: no log and no constructor arguments, so the RegisterBackend form
// that takes only a type can create it.
struct PlainLoading : game::LoadingScreenBackend {
    void OnLoadingFinished() override {}
    void SetProgress(float) override {}
};

TEST(ScreenFiles, BackEndRegistry)
{
    game::ScreenBackendFactory factory;
    Log log;
    // The creator keeps a reference to log, so CreateBackend may be called only while log exists.
    factory.RegisterBackend("GameScreen", [&] { return new RecordingBackend(&log); });
    // A name can be registered once, whichever form of RegisterBackend is used. The refused call
    // leaves the first creator in place, as the cast to RecordingBackend further down shows.
    try {
        factory.RegisterBackend<PlainLoading>("GameScreen");
        FAIL() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "game::ScreenBackendFactory::RegisterBackend");
        EXPECT_EQ(error.description, "Tried to register more than one backend creator with the name \"GameScreen\"");
    }
    // CreateBackend returns a plain pointer that the caller owns, hence the unique_ptr. The new
    // back end has no site until a screen takes it.
    std::unique_ptr<game::ScreenBackend> made(factory.CreateBackend("GameScreen"));
    EXPECT_NE(dynamic_cast<RecordingBackend*>(made.get()), nullptr);
    EXPECT_EQ(made->GetSite(), nullptr);
    // Names are case-sensitive, and an unknown one gives null. It is the loading of a screen file
    // that turns this null into an error text.
    EXPECT_EQ(factory.CreateBackend("gamescreen"), nullptr);
    factory.RegisterBackend<PlainLoading>("Loading");
    std::unique_ptr<game::ScreenBackend> typed(factory.CreateBackend("Loading"));
    EXPECT_NE(dynamic_cast<PlainLoading*>(typed.get()), nullptr);
    // Copies are independent.
    game::ScreenBackendFactory copy = factory;
    // A name added to the copy stays unknown to the original.
    copy.RegisterBackend("Other", [&] { return new RecordingBackend(&log); });
    EXPECT_EQ(factory.CreateBackend("Other"), nullptr);
}

} // namespace
