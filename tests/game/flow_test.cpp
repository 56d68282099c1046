// Flow files: what they accept and refuse, the lookups the switcher walks
// them with, and which loading screens are built once and shared.
#include "game/src/flow/flow_manager.h"

#include <gtest/gtest.h>

#include "flow_support.h"
#include "game/src/private/xml_file.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"

namespace {

using flow_test::FlowFixture;
using flow_test::Take;

// Checks flow files in two stages, reading and starting. FlowError only reads, so its failures
// carry the place FlowDefinition::OnNode, while Start also hands the flow to the root, where a bad
// start entry or a broken loading screen comes to light. The accepted flows are then queried
// through the flow manager, or judged by the order of events in the fixture's log. Taking the log
// also empties it, so each check on it covers just what happened since the one before.
TEST(FlowFile, RefusedFilesFailWithTheirPath)
{
    // Each refused with its line and what the reader did not take.
    const std::pair<const char*, const char*> refused[] = {
        {"<Flow>\n<Entry Name=\"A\"/>\n<Entry Name=\"A\"/></Flow>", R"(test.flow:3: Entry "A" is named twice)"},
        {R"(<Flow><LoadingScreen Name="L" Path="la.screen"/><LoadingScreen Name="L" Path="lb.screen"/></Flow>)",
         R"(test.flow:1: LoadingScreen "L" is named twice)"},
        {R"(<Flow Begin="A"/>)",
         R"(test.flow:1: <Flow>: attribute Begin="A" is not taken (no such attribute, or a value of another kind))"},
        {"<Flow>\n\n<Entry Name=\"A\" Colour=\"red\"/></Flow>",
         R"(test.flow:3: <Entry>: attribute Colour="red" is not taken (no such attribute, or a value of another kind))"},
        {R"(<Flow><Entry Name="A"><Exit Name="x" Entry="B" Delay="1"/></Entry></Flow>)",
         R"(test.flow:1: <Exit>: attribute Delay="1" is not taken (no such attribute, or a value of another kind))"},
        {R"(<Flow><Entry Name="A"><Selector Name="S" Kind="x"/></Entry></Flow>)",
         R"(test.flow:1: <Selector>: attribute Kind="x" is not taken (no such attribute, or a value of another kind))"},
        {R"(<Flow><Screen/></Flow>)", R"(test.flow:1: element <Screen> is not taken here)"},
        {R"(<Flow><LoadingScreen Name="L" Path="la.screen" AlwaysLoaded="yes"/></Flow>)",
         R"(test.flow:1: <LoadingScreen>: attribute AlwaysLoaded="yes" is not taken (no such attribute, or a value )"
         R"(of another kind))"},
        {"<Flow>\n<LoadingScreen Name=\"L\"/></Flow>", R"(test.flow:2: LoadingScreen "L" has no Path)"},
    };
    // A new fixture for each text, so that no file or root is carried over from the case before.
    for (const auto& [text, description] : refused) {
        FlowFixture fixture;
        EXPECT_EQ(fixture.FlowError(text),
                  std::string("game::flow::FlowDefinition::OnNode: ") + description + " (test.flow)")
            << text;
    }
    // A document the reader cannot read at all keeps the loader's own word.
    for (const char* text : {R"(<Flow><Entry Name="A"><![CDATA[x]]></Entry></Flow>)", R"(<Flows/>)",
                             R"(<Flow><Entry Name="A">)"}) {
        FlowFixture fixture;
        const std::string error = fixture.FlowError(text);
        // Only the place and the file are checked here, since the wording between them belongs to
        // the loader.
        EXPECT_TRUE(error.starts_with("game::flow::FlowDefinition::OnNode: ")) << text << ": " << error;
        EXPECT_TRUE(error.ends_with(" (test.flow)")) << text << ": " << error;
    }
    FlowFixture fixture;
    // Entry "B" has neither screen nor exit and is still accepted: reading does not ask whether an
    // entry can be shown, only starting at it does.
    EXPECT_EQ(fixture.FlowError(R"(<Flow Start="A">
  text between elements is ignored
  <LoadingScreen Name="L" Path="la.screen" AlwaysLoaded="false"/>
  <Entry Name="A"><Screen><Resource Path="a.screen"/></Screen><Selector Name="S"/><Exit Name="x" Entry="B" Loading="L"/></Entry>
  <Entry Name="B"/>
</Flow>)"),
              "");
}

TEST(FlowFile, AnExitToNoEntryIsRefusedWithItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<Flow Start="Menu">
  <Entry Name="Menu">
    <Exit Name="Back" Entry="#Pop"/>
    <Exit Name="Credits" Entry="Credit"/>
  </Entry>
  <Entry Name="Credits"/>
</Flow>)",
         R"(line 4: Exit "Credits" of Entry "Menu" leads to the entry "Credit", which the flow does not have)"},
        {R"(<Flow Start="A"><Entry Name="A"><Exit Name="x"/></Entry></Flow>)",
         R"(line 1: Exit "x" of Entry "A" leads to the entry "", which the flow does not have)"},
        {R"(<Flow Start="A"><Entry Name="A"><Exit Name="x" Entry="a"/></Entry></Flow>)",
         R"(line 1: Exit "x" of Entry "A" leads to the entry "a", which the flow does not have)"},
    };
    for (const auto& [text, description] : cases) {
        FlowFixture fixture;
        EXPECT_EQ(fixture.FlowError(text),
                  std::string("game::flow::FlowDefinition::OnNode: ") + description + " (test.flow)")
            << text;
    }
}

TEST(FlowFile, AFlowThatCannotStartIsABadResourceNamingItsFileAndEntry)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(<Flow Start="Nowhere"><Entry Name="A"><Screen><Resource Path="a.screen"/></Screen></Entry></Flow>)",
         R"(test.flow:1: the start entry "Nowhere" is no entry of the flow)"},
        // The entry's own line where the entry is at fault, the Flow's where its Start is.
        {"<Flow Start=\"B\">\n\n<Entry Name=\"B\"/></Flow>", R"(test.flow:3: the start entry "B" has no screen)"},
        {R"(<Flow Start="S"><Entry Name="S"><Selector Name="Random"/></Entry></Flow>)",
         R"(test.flow:1: the start entry "S" leads to no entry (its selector picks none))"},
        {R"(<Flow><Entry Name="A"><Screen><Resource Path="a.screen"/></Screen></Entry></Flow>)",
         "the flow names no start entry (Start)"},
    };
    for (const auto& [text, description] : cases) {
        FlowFixture fixture;
        try {
            fixture.Start(text);
            // Reached only if Start returned normally; without it a flow that starts by mistake
            // would pass unnoticed.
            ADD_FAILURE() << "no error: " << text;
        } catch (const vexo::GluckBadResource& error) {
            // The place is the switcher's, although the test only handed the flow to the root,
            // which shows that the flow was read in full first.
            EXPECT_EQ(error.place + ": " + error.description + " (" + error.resource.str() + ")",
                      std::string("game::services::ScreenSwitcher::Start: ") + description + " (test.flow)");
        }
    }
}

TEST(FlowFile, LookupsFollowTheFirstExitAndSelectorsResolveToNothing)
{
    FlowFixture fixture;
    fixture.Start(R"(<Flow Start="A">
  <LoadingScreen Name="L" Path="la.screen"/>
  <Entry Name="A">
    <Screen><Resource Path="a.screen"/></Screen>
    <Exit Name="go" Entry="B" Loading="L"/>
    <Exit Name="go" Entry="C"/>
    <Exit Name="lost" Entry="S" Loading="Nothing"/>
    <Exit Name="chosen" Entry="S"/>
  </Entry>
  <Entry Name="B"/>
  <Entry Name="C"><Screen><Resource Path="c.screen"/></Screen></Entry>
  <Entry Name="S"><Selector Name="Random"/><Exit Name="x" Entry="C"/></Entry>
</Flow>)");
    // The root owns the flow, so this reference and the entry pointers below hold only while the
    // fixture's root keeps it.
    game::flow::Manager& flow = *fixture.root->GetFlow();
    game::flow::EntryDefinition* start = flow.GetStartEntry();
    // An ASSERT, because the lines below dereference the start entry.
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetName(), "A");
    // Two exits are called "go"; the first in file order wins, so the result is "B" and not "C".
    EXPECT_EQ(flow.FindExit(start, "go")->entry, "B");
    EXPECT_EQ(flow.FollowExit(start, "go")->GetName(), "B");
    // An entry without a Screen is found like any other, but its creator is empty, so a caller has
    // to test it before use.
    EXPECT_FALSE(flow.FollowExit(start, "go")->GetScreenCreator()); // no "Screen"
    EXPECT_EQ(flow.GetExitLoadingScreen(start, "go")->GetName(), "L");
    // "S" exists, but its selector picks no entry, so following the exit gives null. The selector
    // entry's own exit to "C" is not used instead.
    EXPECT_EQ(flow.FollowExit(start, "lost"), nullptr);
    // The loading screen "Nothing" is not defined. Unlike an unknown entry this does not refuse
    // the file; the lookup just gives null.
    EXPECT_EQ(flow.GetExitLoadingScreen(start, "lost"), nullptr);
    EXPECT_EQ(flow.FindExit(start, "none"), nullptr);
    // A null entry is allowed and finds no exit, so the result of a failed lookup can be passed
    // on.
    EXPECT_EQ(flow.FindExit(nullptr, "go"), nullptr);
    // Looking an entry up by name resolves its selector too, so a defined entry can still give
    // null.
    EXPECT_EQ(flow.GetEntry("S"), nullptr);
    EXPECT_EQ(flow.FollowExit(start, "chosen"), nullptr);
    EXPECT_TRUE(flow.GetEntry("C")->GetScreenCreator());
}

TEST(FlowFile, EachResourceReplacesTheFlowAndAnEmptyStartFindsNothing)
{
    FlowFixture fixture;
    fixture.Add("one.flow", R"(<Flow Start="A"><Entry Name="A"/></Flow>)");
    fixture.Add("two.flow", R"(<Flow><Entry Name="B"/></Flow>)");
    fixture.Add("both.game", R"(<ScreenFlow><Resource Path="one.flow"/><Resource Path="two.flow"/></ScreenFlow>)");
    game::flow::FlowDefinition definition;
    // Parsed directly and never started, because a flow without a start entry would be refused by
    // the root.
    ASSERT_TRUE(game::detail::ParseFile(vexo::filesystem::String("both.game"), definition, "ScreenFlow"));
    auto manager = definition.TakeManager();
    // The second resource replaces the first instead of adding to it, so "A" is gone.
    EXPECT_EQ(manager->GetEntry("A"), nullptr);
    EXPECT_NE(manager->GetEntry("B"), nullptr);
    // The Start="A" of the first file is gone as well; the second names none, which gives null
    // rather than an error.
    EXPECT_EQ(manager->GetStartEntry(), nullptr);

    // A flow element without resources: an empty flow.
    game::flow::FlowDefinition empty;
    // A definition that has parsed nothing still gives a manager, with no entries, so the result
    // can be used without a null check.
    EXPECT_EQ(empty.TakeManager()->GetEntryCount(), 0u);
}

TEST(FlowFile, AlwaysLoadedLoadingScreensAreBuiltOnceAndShared)
{
    FlowFixture fixture;
    fixture.Start(R"(<Flow Start="A">
  <LoadingScreen Name="Kept" Path="la.screen" AlwaysLoaded="true"/>
  <LoadingScreen Name="Fresh" Path="lb.screen"/>
  <Entry Name="A"><Screen><Resource Path="a.screen"/></Screen></Entry>
</Flow>)");
    // Preloading prepares the kept one (its initial state is shown) before
    // the start screen is built.
    EXPECT_EQ(Take(fixture.log), "LA:OnActivate LA:OnLoadingFinished A:OnActivate");
    game::flow::Manager& flow = *fixture.root->GetFlow();
    auto* kept = flow.GetLoadingScreen("Kept");
    auto first = kept->Acquire(*fixture.root);
    // Both calls give the same object, and the empty log below shows that neither built or
    // activated a screen again.
    EXPECT_EQ(first, kept->Acquire(*fixture.root));
    EXPECT_EQ(Take(fixture.log), "");
    auto* fresh = flow.GetLoadingScreen("Fresh");
    auto one = fresh->Acquire(*fixture.root);
    auto two = fresh->Acquire(*fixture.root);
    EXPECT_NE(one, two);
    // A screen that is not always loaded is not remembered, so its lifetime rests with whoever
    // acquired it.
    EXPECT_EQ(fresh->GetKept(), nullptr);
    EXPECT_EQ(Take(fixture.log), "LB:OnActivate LB:OnLoadingFinished LB:OnActivate LB:OnLoadingFinished");
    one.reset();
    // Dropping the one handle destroys that screen at once, so nothing else owned it. The other is
    // still held by two, hence a single "deleted".
    EXPECT_EQ(Take(fixture.log), "LB:deleted");
}

TEST(FlowFile, ABrokenLoadingScreenFileFailsWhenItIsBuilt)
{
    FlowFixture fixture;
    fixture.Add("broken.screen", "<Screen BackendClass=\"A\"><Nonsense/></Screen>");
    try {
        // This flow has no start entry either, yet the error is about the screen file: preloading
        // comes before the start entry is looked at.
        fixture.Start(R"(<Flow><LoadingScreen Name="L" Path="broken.screen" AlwaysLoaded="true"/></Flow>)");
        ADD_FAILURE() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        // The flow file itself was read without complaint; the failure comes from building the
        // screen, so the resource is the screen file and not "test.flow".
        EXPECT_EQ(error.place, "game::ScreenReferenceDefinition::CreateScreen");
        EXPECT_EQ(error.resource.str(), "broken.screen");
    }
}

} // namespace
