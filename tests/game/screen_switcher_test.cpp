// The screen switcher over a flow: posted changes, the stack of paused
// screens, loading screens frame by frame, precache gating and shutdown.
#include "game/src/services/screen_switcher.h"

#include <gtest/gtest.h>

#include "flow_support.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "vexo/gluck.h"

namespace {

using flow_test::FlowFixture;
using flow_test::Take;

// A -> B (through "next"), B -> C, C back with "#Pop"; "D" has no screen, "S"
// resolves to nothing (its selector class is not registered).
const std::string kFlow = R"(<Flow Start="A">
  <LoadingScreen Name="Wait" Path="la.screen" AlwaysLoaded="true"/>
  <LoadingScreen Name="Fresh" Path="lb.screen"/>
  <Entry Name="A">
    <Screen><Resource Path="a.screen"/></Screen>
    <Exit Name="next" Entry="B"/>
    <Exit Name="slow" Entry="B" Loading="Wait"/>
    <Exit Name="fresh" Entry="B" Loading="Fresh"/>
    <Exit Name="lost" Entry="S" Loading="Fresh"/>
    <Exit Name="blank" Entry="D"/>
    <Exit Name="back" Entry="#Pop"/>
  </Entry>
  <Entry Name="B">
    <Screen><Resource Path="b.screen"/></Screen>
    <Exit Name="next" Entry="C"/>
    <Exit Name="back" Entry="#Pop"/>
  </Entry>
  <Entry Name="C">
    <Screen><Resource Path="c.screen"/></Screen>
    <Exit Name="next" Entry="E"/>
    <Exit Name="back" Entry="#Pop"/>
  </Entry>
  <Entry Name="D"><Exit Name="next" Entry="C"/></Entry>
  <Entry Name="E">
    <Screen><Resource Path="e.screen"/></Screen>
    <Exit Name="home" Entry="A"/>
  </Entry>
  <Entry Name="#Pop"><Screen><Resource Path="d.screen"/></Screen></Entry>
  <Entry Name="S"><Selector Name="Random"/></Entry>
</Flow>)";

class Switcher : public ::testing::Test {
protected:
    Switcher()
    {
        fixture.Start(kFlow);
        Take(fixture.log); // the kept loading screen's preparation
    }
    ~Switcher() override { game::SetPendingPrecacheSource(nullptr); }

    game::services::ScreenSwitcher& switcher() { return *fixture.root->GetService<game::services::ScreenSwitcher>(); }
    std::string Current() { return switcher().GetCurrentEntry() ? switcher().GetCurrentEntry()->GetName() : "-"; }

    FlowFixture fixture;
};

TEST_F(Switcher, StartScreenIsBuiltAndActivatedAtOnceAndExitsArePosted)
{
    ASSERT_NE(switcher().GetCurrentScreen(), nullptr);
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(&switcher(), &fixture.root->GetSwitcher());
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "A:OnStart A:Update");

    switcher().Exit("next");
    switcher().Exit("unknown"); // looked up on B, which lacks it: nothing
    EXPECT_EQ(Current(), "B");  // the entry changes at once
    EXPECT_EQ(Take(fixture.log), "");
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "A:OnDeactivate A:deleted B:OnActivate B:OnStart B:Update");

    // Two exits in one frame: the second is looked up on the first's target.
    switcher().Exit("next");
    switcher().Exit("next");
    EXPECT_EQ(Current(), "E");
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "B:OnDeactivate B:deleted C:OnActivate C:OnDeactivate C:deleted E:OnActivate "
                                 "E:OnStart E:Update");

    switcher().Restart();
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "E:OnDeactivate E:deleted E:OnActivate E:OnStart E:Update");
}

TEST_F(Switcher, PopIsTestedFirstAndReturnsToThePausedScreen)
{
    fixture.Frame();
    switcher().ExitAndPush("next");
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "A:OnStart A:Update A:OnPause B:OnActivate B:OnStart B:Update");
    EXPECT_EQ(switcher().GetStackSize(), 1u);

    // "#Pop" wins over the entry named "#Pop".
    switcher().Exit("back");
    EXPECT_EQ(Current(), "B");
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "B:deleted A:OnResume A:Update"); // no OnDeactivate, no second OnStart
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(switcher().GetStackSize(), 0u);

    // Nothing to pop: nothing happens.
    switcher().Exit("back");
    switcher().Pop();
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "A:Update");

    // A push that does not resolve leaves the stack as it was.
    switcher().ExitAndPush("lost");
    EXPECT_EQ(switcher().GetStackSize(), 0u);
    EXPECT_EQ(switcher().GetLoadingScreen(), nullptr); // its loading screen is not raised either
    EXPECT_EQ(Current(), "A");
}

TEST_F(Switcher, ExitAndClearDeletesStackedScreensTopFirst)
{
    switcher().ExitAndPush("next"); // A paused
    fixture.Frame();
    switcher().ExitAndPush("next"); // B paused
    fixture.Frame();
    switcher().ExitAndPush("next"); // C paused
    fixture.Frame();
    EXPECT_EQ(switcher().GetStackSize(), 3u);
    Take(fixture.log);
    switcher().ExitAndClear("home");
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log),
              "C:deleted B:deleted A:deleted E:OnDeactivate E:deleted A:OnActivate A:OnStart A:Update");
    EXPECT_EQ(switcher().GetStackSize(), 0u);
}

TEST_F(Switcher, AnEntryWithoutScreenBecomesCurrentWithoutASwitch)
{
    fixture.Frame();
    switcher().Exit("blank");
    EXPECT_EQ(Current(), "D");
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "A:OnStart A:Update A:Update");
    switcher().Exit("next"); // looked up on D
    fixture.Frame();
    EXPECT_EQ(Take(fixture.log), "A:OnDeactivate A:deleted C:OnActivate C:OnStart C:Update");
}

TEST_F(Switcher, LoadingTimelineFrameByFrame)
{
    int pending = 0;
    game::SetPendingPrecacheSource([&] { return pending; });
    EXPECT_TRUE(fixture.Frame());
    Take(fixture.log);

    // Frame N, during A's update: the loading screen is up at once.
    switcher().Exit("slow");
    ASSERT_NE(switcher().GetLoadingScreen(), nullptr);
    EXPECT_EQ(Current(), "B");
    EXPECT_EQ(Take(fixture.log), "");
    pending = 4; // B's pictures wait for precaching from its building on

    // N+1: the switch; the old screen goes, B is built, its activation posted.
    EXPECT_TRUE(fixture.Frame());
    EXPECT_EQ(Take(fixture.log), "A:OnDeactivate A:deleted");
    // N+2: B activated; StartLoading posted.
    EXPECT_TRUE(fixture.Frame());
    EXPECT_EQ(Take(fixture.log), "B:OnActivate");
    // N+3: loading starts with 4 pending and reports from this update on.
    EXPECT_TRUE(fixture.Frame());
    EXPECT_EQ(Take(fixture.log), "LA:SetProgress 0");
    pending = 1;
    EXPECT_TRUE(fixture.Frame());
    EXPECT_EQ(Take(fixture.log), "LA:SetProgress 75");
    // Nothing pending: finished and released; B updated in that same update.
    pending = 0;
    EXPECT_TRUE(fixture.Frame());
    EXPECT_EQ(Take(fixture.log), "LA:SetProgress 100 LA:OnLoadingFinished B:OnStart B:Update");
    EXPECT_EQ(switcher().GetLoadingScreen(), nullptr);
    EXPECT_NE(fixture.root->GetFlow()->GetLoadingScreen("Wait")->GetKept(), nullptr); // kept, not deleted
}

TEST_F(Switcher, AFreshLoadingScreenIsDeletedWhenReleased)
{
    switcher().Exit("fresh");
    EXPECT_EQ(Take(fixture.log), "LB:OnActivate LB:OnLoadingFinished");
    for (int frame = 0; frame < 3; ++frame)
        fixture.Frame();
    EXPECT_EQ(
        Take(fixture.log),
        "A:OnDeactivate A:deleted B:OnActivate LB:SetProgress 100 LB:OnLoadingFinished LB:deleted B:OnStart B:Update");
}

TEST_F(Switcher, PendingPrecachingHoldsTheCurrentScreenBack)
{
    int pending = 2;
    game::SetPendingPrecacheSource([&] { return pending; });
    EXPECT_FALSE(fixture.Frame()); // neither updated nor drawn
    EXPECT_FALSE(fixture.Frame());
    EXPECT_EQ(Take(fixture.log), "");
    pending = 0;
    EXPECT_TRUE(fixture.Frame());
    EXPECT_EQ(Take(fixture.log), "A:OnStart A:Update");
}

TEST(SwitcherFlow, AnEmptyFlowIsRefusedThenUpdatesButDrawsNothing)
{
    FlowFixture fixture;
    EXPECT_THROW(fixture.Start("<Flow/>"), vexo::GluckBadResource);
    EXPECT_TRUE(fixture.root->Update(0.1f));
    EXPECT_FALSE(fixture.root->Render(fixture.rendering.hardware));
    auto& switcher = fixture.root->GetSwitcher();
    switcher.Exit("x");
    switcher.Pop();
    switcher.Restart();
    EXPECT_TRUE(fixture.root->Update(0.1f));
    EXPECT_EQ(switcher.GetCurrentScreen(), nullptr);
}

TEST(SwitcherFlow, DestroyingTheRootShutsTheScreenDownThenDeletesTheStack)
{
    FlowFixture fixture;
    fixture.Start(kFlow);
    auto& switcher = fixture.root->GetSwitcher();
    switcher.ExitAndPush("next");
    fixture.Frame();
    Take(fixture.log);
    fixture.root.reset();
    EXPECT_EQ(Take(fixture.log), "B:OnDeactivate B:deleted LA:deleted A:deleted");
}

} // namespace
