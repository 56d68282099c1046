// Game files: what they accept and refuse, and the run-time root built from
// them (services, registries, flow, font scaling, debug overlay).
#include "game/src/game_definition.h"

#include <gtest/gtest.h>

#include "flow_support.h"
#include "game/src/debug_info.h"
#include "game/src/private/xml_file.h"
#include "game/src/root.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/services/text.h"
#include "game/src/text_service.h"
#include "vexo/font/true_type.h"
#include "vexo/gluck.h"
#include "vexo/text/dictionary.h"

namespace {

using flow_test::FlowFixture;
using flow_test::Log;
using flow_test::NamedBackend;
using flow_test::Take;

// The flow shared by the tests that need a root to come up: entry A is the start, so CreateRoot
// has a screen to show at once, and the loading screen is marked as always loaded.
const std::string kFlowFile = R"(<Flow Start="A">
  <LoadingScreen Name="Kept" Path="la.screen" AlwaysLoaded="true"/>
  <Entry Name="A"><Screen><Resource Path="a.screen"/></Screen></Entry>
</Flow>)";

// Googletest builds a new fixture for each test, so registered backends and parsed settings never
// carry over. Roots are locals of the tests and therefore go before these members; definition,
// declared after fixture, goes before it.
class GameFile : public ::testing::Test {
protected:
    GameFile()
    {
        fixture.Add("main.flow", kFlowFile);
        fixture.RegisterBackends(definition.GetBackendFactory());
    }
    // The size scale is static state of TrueType and CreateRoot changes it (to 1.5 in two tests
    // here). Resetting it in the destructor works even when an ASSERT leaves a test early; without
    // it later tests of the process would start with scaled fonts.
    ~GameFile() override { vexo::font::TrueType::setSizeScale(1.0f); }

    // The game file read into the definition: "" or the error's "place: description".
    std::string Read(const std::string& text)
    {
        // Each call stores its text under the same name, so a test may read several files in turn.
        // They all go into the one definition, which is not cleared in between.
        fixture.Add("test.game", text);
        try {
            // A file can fail in two ways: the parser returns false, which carries no detail, or
            // an element handler throws a Gluck with a place and description. Read turns both into
            // text, so one string comparison covers success and either failure.
            if (!game::detail::ParseFile(vexo::filesystem::String("test.game"), definition, "Game"))
                return "refused";
        } catch (const vexo::Gluck& error) {
            return error.place + ": " + error.description;
        }
        return "";
    }

    FlowFixture fixture;
    game::GameDefinition definition;
};

TEST_F(GameFile, ReadsEveryElement)
{
    fixture.Add(
        "en.strings",
        R"(<Chapter Name="default"><Section Name="default"><Phrase Name="Ok" Value="OK"/></Section></Chapter>)");
    fixture.Add("more.strings",
                R"(<Chapter Name="default"><Section Name="Menu"><Phrase Name="Play" Value="P"/></Section></Chapter>)");
    ASSERT_EQ(Read(R"(<Game FontScaling="1.5">
  <Window Width="800" Height="600"/>
  <ScreenFlow><Resource Path="main.flow"/></ScreenFlow>
  <Strings><Resource Path="en.strings"/></Strings>
  <Strings><Resource Path="more.strings"/></Strings>
  <Cursor><Resource Path="first"/><Resource Path="second"/></Cursor>
  <Debug Activate="false"/>
</Game>)"),
              "");
    EXPECT_EQ(definition.GetWindowWidth(), 800u);
    EXPECT_EQ(definition.GetWindowHeight(), 600u);
    // Of two cursor resources the last one wins, whereas the two Strings elements above add up.
    EXPECT_EQ(definition.GetCursorPath().str(), "second");
    EXPECT_FALSE(definition.IsDebug());
    EXPECT_FLOAT_EQ(definition.GetFontScaling(), 1.5f);
    ASSERT_NE(definition.GetFlow(), nullptr);
    // Both "Strings" elements fill one service.
    game::TextServiceImpl* text = definition.GetTextService();
    ASSERT_NE(text, nullptr);
    // Play comes from the second file and Ok from the first, so finding both shows that the second
    // file did not replace the first.
    EXPECT_EQ(text->Lookup(vexo::Atom("default"), vexo::Atom("Menu"), vexo::Atom("Play")), L"P");
    EXPECT_EQ(text->Lookup(vexo::Atom("default"), vexo::Atom("default"), vexo::Atom("Ok")), L"OK");

    // The text pointer had to be fetched before this call, as the definition gives its services
    // away here. Comparing it with the root's service shows that the same object was handed over,
    // not a copy.
    auto root = definition.CreateRoot(nullptr);
    EXPECT_EQ(root->GetService<game::services::Text>(), static_cast<game::services::Text*>(text));
    EXPECT_EQ(definition.GetTextService(), nullptr); // moved into the root
    EXPECT_EQ(definition.GetFlow(), nullptr);
    EXPECT_EQ(root->GetDebugOverlay(), nullptr);
    EXPECT_NE(root->GetSwitcher().GetCurrentScreen(), nullptr);
}

TEST_F(GameFile, RefusedGameFiles)
{
    // Each file is paired with the text expected from it. "refused" means the parser returned
    // false; a longer text is that of a thrown error. A width of 0 gives the same error as a
    // missing height, while a width that is no number is already refused by the parser.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<Game><Window Width="800"/></Game>)",
         "game::GameDefinition::OnNode: Screen node in game properties should specify both width and height"},
        {R"(<Game><Window Width="0" Height="600"/></Game>)",
         "game::GameDefinition::OnNode: Screen node in game properties should specify both width and height"},
        {R"(<Game><Window Width="wide" Height="600"/></Game>)", "refused"},
        {R"(<Game><Window Width="8" Height="6" Depth="32"/></Game>)", "refused"},
        {R"(<Game Title="x"/>)", "refused"},
        {R"(<Game FontScaling="big"/>)", "refused"},
        {R"(<Game><Music/></Game>)", "refused"},
        {R"(<Game><Cursor Path="x"/></Game>)", "refused"},
        {R"(<Game><Debug Activate="maybe"/></Game>)", "refused"},
        {R"(<Game><Debug><Scene/></Debug></Game>)", "refused"},
        {R"(<Game><ScreenFlow><Flow/></ScreenFlow></Game>)", "refused"},
        {R"(<Game><Strings><Resource Path="x" Size="1"/></Strings></Game>)", "refused"},
        {R"(<Game><![CDATA[x]]></Game>)", "refused"},
        {R"(<Game><ScreenFlow><Resource Path="none.flow"/></ScreenFlow></Game>)",
         "game::flow::FlowDefinition::OnNode: load() failed"},
        {R"(<Game><Strings><Resource Path="none.strings"/></Strings></Game>)",
         "game::StringsDefinition::OnNode: Text service couldn't parse resource"},
    };
    for (const auto& [text, error] : cases) {
        // A new definition for each case, so that what a failed file left behind cannot affect the
        // next. It needs no backends because no root is created from it.
        game::GameDefinition fresh;
        fixture.Add("test.game", text);
        std::string got;
        try {
            // An accepted file yields "", which matches no entry of the table, so wrongly
            // accepting a file fails the test too.
            got = game::detail::ParseFile(vexo::filesystem::String("test.game"), fresh, "Game") ? "" : "refused";
        } catch (const vexo::Gluck& thrown) {
            got = thrown.place + ": " + thrown.description;
        }
        EXPECT_EQ(got, error) << text;
    }
}

TEST_F(GameFile, WithoutWindowTheSizeStaysZeroAndWithoutFlowNoRootIsBuilt)
{
    ASSERT_EQ(Read("<Game/>"), "");
    EXPECT_EQ(definition.GetWindowWidth(), 0u);
    EXPECT_EQ(definition.GetWindowHeight(), 0u);
    try {
        definition.CreateRoot(nullptr);
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW so
        // that the place and description can be checked as well.
        ADD_FAILURE() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "game::GameDefinition::CreateRoot");
        EXPECT_EQ(error.description, "Game file has no ScreenFlow element");
    }
    // A flow element without resources: an empty flow, which could never
    // show anything either.
    ASSERT_EQ(Read("<Game><ScreenFlow/></Game>"), "");
    try {
        definition.CreateRoot(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "game::services::ScreenSwitcher::Start");
        EXPECT_EQ(error.description, "the flow names no start entry (Start)");
    }
}

TEST_F(GameFile, FontScalingComesAfterTheStartAndKeptLoadingScreens)
{
    std::vector<float> scales;
    // Records the font scale at the moment the backend is constructed, which is the only way to
    // see from outside what scale was in force while CreateRoot built the screen.
    struct Scaled : NamedBackend {
        Scaled(Log* log, std::vector<float>* scales) : NamedBackend("S", log)
        {
            scales->push_back(vexo::font::TrueType::getSizeScale());
        }
    };
    definition.GetBackendFactory().RegisterBackend("Scaled", [&] { return new Scaled(&fixture.log, &scales); });
    fixture.Add(
        "scaled.screen",
        R"(<Screen BackendClass="Scaled"><Scene><Cameras><Resource Path="default.camera"/></Cameras><Resource Path="a.scene"/></Scene></Screen>)");
    fixture.Add("scaled.flow",
                R"(<Flow Start="S"><Entry Name="S"><Screen><Resource Path="scaled.screen"/></Screen></Entry></Flow>)");
    ASSERT_EQ(Read(R"(<Game FontScaling="1.5"><ScreenFlow><Resource Path="scaled.flow"/></ScreenFlow></Game>)"), "");
    // Set after reading and just before the root is built, so the 1.0 expected below does not
    // depend on anything done earlier.
    vexo::font::TrueType::setSizeScale(1.0f);
    auto root = definition.CreateRoot(nullptr);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_FLOAT_EQ(scales[0], 1.0f); // the start screen was built unscaled
    EXPECT_FLOAT_EQ(vexo::font::TrueType::getSizeScale(), 1.5f);
    // The start screen is already active when CreateRoot returns; no Update was needed.
    EXPECT_EQ(Take(fixture.log), "S:OnActivate");
}

TEST_F(GameFile, DebugOverlay)
{
    fixture.Add("debug.scene", R"(<Scene><Node Name="Holder"><Node Name="FPS"/></Node></Scene>)");
    fixture.Add("broken.scene", R"(<Scene><Nonsense/></Scene>)");
    fixture.Add("notxml.scene", R"(<Scene>)");
    ASSERT_EQ(Read(R"(<Game><ScreenFlow><Resource Path="main.flow"/></ScreenFlow><Debug Activate="true"><Resource Path="debug.scene"/></Debug></Game>)"), "");
    {
        auto root = definition.CreateRoot(nullptr);
        ASSERT_NE(root->GetDebugOverlay(), nullptr);
        EXPECT_EQ(root->GetDebugOverlay()->fps, nullptr); // "FPS" is no text node
        EXPECT_EQ(root->GetDebugOverlay()->camera, nullptr);
        // Two steps of 0.25 must add up to 0.5, so the overlay sums the frame times and does not
        // keep just the last one. The updates also run with both fps and camera null, which the
        // overlay has to tolerate.
        root->Update(0.25f);
        root->Update(0.25f);
        EXPECT_FLOAT_EQ(root->GetDebugOverlay()->time, 0.5f);
    }
    // The first scene was never added; the second is well-formed XML with an unknown element; the
    // third lacks its closing tag. The first pair is spelled out because the list's element type
    // is deduced from it.
    for (const auto& [path, description] : {std::pair<std::string, std::string>{"missing.scene", "Failed to load"},
                                            {"broken.scene", "Parse failed"},
                                            {"notxml.scene", "Parse failed"}}) {
        game::GameDefinition fresh;
        fixture.RegisterBackends(fresh.GetBackendFactory());
        fixture.Add("test.game",
                    R"(<Game><ScreenFlow><Resource Path="main.flow"/></ScreenFlow><Debug Activate="true"><Resource Path=")" + path + R"("/></Debug></Game>)");
        // The game file itself is accepted even with a bad debug scene: the scene is loaded only
        // in CreateRoot, so the error appears there.
        ASSERT_TRUE(game::detail::ParseFile(vexo::filesystem::String("test.game"), fresh, "Game"));
        try {
            fresh.CreateRoot(nullptr);
            ADD_FAILURE() << path;
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.place + ": " + error.description + " " + error.resource.str(),
                      "game::GameDefinition::CreateRoot: " + description + " " + path);
        }
    }
}

} // namespace
