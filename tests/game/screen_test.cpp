// Screens and loading screens: hook order, the input delay, progress,
// destruction; the run-time root's service map.
#include "game/src/screen.h"

#include <gtest/gtest.h>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/delayed_action_service.h"
#include "game/src/input/touch_dispatcher.h"
#include "game/src/root.h"
#include "screen_support.h"
#include "vexo/input/event_bus.h"

namespace {

using screen_test::Log;
using screen_test::RecordingBackend;
using screen_test::RecordingWindow;
using screen_test::ScreenFixture;
using screen_test::Take;
using vexo::input::TouchEvent;

// The cameras and scene shared by the screens built here. Both files lie in ScreenFixture's
// memory, and a.scene supplies the node InA that the button of the first test is bound to.
const std::string kScene =
    R"(<Scene><Cameras><Resource Path="default.camera"/></Cameras><Resource Path="a.scene"/></Scene>)";

// Only queues the event; a handler sees it when the bus's Deliver runs. That lets a test choose
// whether a touch is delivered before or after the screen turns its input on.
void PushTouch(int phase)
{
    TouchEvent event;
    event.phase = phase;
    vexo::input::EventBus<TouchEvent>::Instance().Push(event);
}

TEST(Screens, HooksInOrderAndInputOnAtTheThirdTenthOfASecond)
{
    ScreenFixture fixture;
    auto screen = fixture.Build("<Screen BackendClass=\"Recording\">" + kScene +
                                R"(<Controls><Button Name="B" Node="InA" MinSize="10 10"/></Controls></Screen>)");
    auto* button = screen->GetControls()->FindButton(vexo::Atom("B")).get();
    Log touches;
    button->pressSignal.Connect([&] { touches.push_back("press"); });

    // Not activated: nothing happens.
    screen->Update(0.1f);
    EXPECT_EQ(Take(fixture.log), "");
    screen->Activate();
    // A second activation must not reach the back end, so the log holds a single OnActivate.
    screen->Activate();
    EXPECT_EQ(Take(fixture.log), "OnActivate");

    auto& bus = vexo::input::EventBus<TouchEvent>::Instance();
    // The bus is shared by the whole process, so events queued by an earlier test would otherwise
    // be delivered or counted here.
    bus.Clear();
    // Three updates of 0.1 s make up the 0.3 s input delay. The switch is checked before each
    // update, so it is still off on entering the third one and on only after it.
    for (int update = 1; update <= 3; ++update) {
        PushTouch(TouchEvent::Began); // queued while input is still off
        PushTouch(TouchEvent::Ended);
        EXPECT_FALSE(screen->GetTouchDispatcher().IsEnabled()) << update;
        screen->Update(0.1f);
        // The third round is left undelivered on purpose. Its two touches are still queued when
        // the update turns input on, and the queue count of 0 below shows that they are thrown
        // away at that moment.
        if (update < 3)
            bus.Deliver(); // the framework's delivery of each frame
    }
    // OnStart belongs to the first update, not to the activation, and comes just once.
    EXPECT_EQ(Take(fixture.log), "OnStart Update Update Update");
    EXPECT_TRUE(screen->GetTouchDispatcher().IsEnabled());
    EXPECT_TRUE(touches.empty()); // touches before input came on are not delivered late
    EXPECT_EQ(bus.GetQueuedCount(), 0u);
    PushTouch(TouchEvent::Began);
    bus.Deliver();
    EXPECT_EQ(Take(touches), "press");
    PushTouch(TouchEvent::Ended);
    bus.Deliver();

    // Pausing and resuming switch the input directly; there is no new delay after Resume.
    screen->Pause();
    EXPECT_FALSE(screen->GetTouchDispatcher().IsEnabled());
    screen->Resume();
    EXPECT_TRUE(screen->GetTouchDispatcher().IsEnabled());
    screen->Deactivate();
    EXPECT_EQ(Take(fixture.log), "OnPause OnResume OnDeactivate");
    // The countdown runs once.
    screen->EnableInput(false);
    // The 0.3 s are long over, so an update that merely compared the time passed would turn input
    // back on here.
    screen->Update(0.1f);
    EXPECT_FALSE(screen->GetTouchDispatcher().IsEnabled());
}

TEST(Screens, LoadingScreenProgressAndPreparation)
{
    ScreenFixture fixture;
    int pending = 8;
    game::SetPendingPrecacheSource([&] { return pending; });
    // The flag asks for a loading screen. Build returns the base type, hence the cast.
    auto built = fixture.Build("<Screen BackendClass=\"Loading\">" + kScene + "</Screen>", true);
    auto* loading = dynamic_cast<game::LoadingScreen*>(built.get());
    ASSERT_NE(loading, nullptr);
    // Preparation activates the back end and tells it at once that loading is finished, so that it
    // rests in its idle state. Updates then report nothing until StartLoading.
    loading->Prepare(nullptr);
    EXPECT_EQ(Take(fixture.log), "OnActivate OnLoadingFinished");
    loading->Update(0.1f);
    EXPECT_EQ(Take(fixture.log), ""); // not loading yet
    loading->StartLoading();
    // The total is taken when loading starts, and progress is measured against it: with 2 of 8
    // still pending, 6 / 8 gives the 75 below.
    EXPECT_EQ(loading->GetTotal(), 8);
    pending = 2;
    loading->Update(0.1f);
    EXPECT_EQ(Take(fixture.log), "SetProgress(75)");
    EXPECT_FALSE(loading->IsFinished());
    pending = 0;
    loading->Update(0.1f);
    EXPECT_EQ(Take(fixture.log), "SetProgress(100)");
    EXPECT_TRUE(loading->IsFinished());
    loading->FinishLoading();
    // Finishing also resets the state, so the same loading screen can be started again, as happens
    // next.
    EXPECT_FALSE(loading->IsFinished());
    EXPECT_EQ(Take(fixture.log), "OnLoadingFinished");
    // Nothing pending when loading starts: 100 at once.
    loading->StartLoading();
    // The total is 0 here, so the percentage cannot come from a division by it.
    loading->Update(0.1f);
    EXPECT_EQ(Take(fixture.log), "SetProgress(100)");
    EXPECT_TRUE(loading->IsFinished());
    // The source refers to this test's local counter and must not outlive it.
    game::SetPendingPrecacheSource(nullptr);
}

TEST(Screens, DestructionClosesWindowsBeforeTheBackEndGoes)
{
    ScreenFixture fixture;
    fixture.Add("w.controls", "<Controls/>");
    fixture.Add("s.controls", "<Controls/>");
    struct Backend : RecordingBackend {
        using RecordingBackend::RecordingBackend;
        // Logs its own end, so the test can place it relative to the windows' OnClose.
        ~Backend() override { log->push_back("~Backend"); }
        Log* log = nullptr;
    };
    // The screen takes over the back end made here: resetting the screen is what runs its
    // destructor.
    fixture.root->GetBackendFactory().RegisterBackend("Dying", [&] {
        auto* backend = new Backend(&fixture.log);
        backend->log = &fixture.log;
        return backend;
    });
    auto screen = fixture.Build(R"(<Screen BackendClass="Dying">)" + kScene + R"(
  <Controls/>
  <Windows><ExternalWindow Name="One" Scene="b.scene" Controls="w.controls"/>
           <ExternalWindow Name="Two" Controls="w.controls"/></Windows></Screen>)");
    screen->ShowWindow(std::make_shared<RecordingWindow>("One", &fixture.log), true);
    screen->ShowWindow(std::make_shared<RecordingWindow>("Two", &fixture.log), false);
    EXPECT_EQ(Take(fixture.log), "One:OnOpen Two:OnOpen");
    screen.reset();
    // Windows close in the reverse of their opening order, and the back end still exists while
    // their OnClose runs.
    EXPECT_EQ(Take(fixture.log), "Two:OnClose One:OnClose ~Backend");
}

TEST(Screens, WithoutWindowManagerShowWindowDoesNothing)
{
    ScreenFixture fixture;
    auto screen = fixture.Build("<Screen>" + kScene + "</Screen>");
    EXPECT_EQ(screen->GetWindowManager(), nullptr);
    auto window = std::make_shared<RecordingWindow>("W", &fixture.log);
    screen->ShowWindow(window, true);
    EXPECT_EQ(Take(fixture.log), "");
    // The screen kept no reference to the window it could not show.
    EXPECT_EQ(window.use_count(), 1);
}

TEST(RunTimeRoot, ServiceMapAndDelayedActions)
{
    struct Other : game::Service<Other> {
        // The counter lives outside the root's scope, so deaths caused by the root's destructor
        // can still be counted.
        explicit Other(int* deaths) : m_deaths(deaths) {}
        ~Other() override { ++*m_deaths; }
        int* m_deaths;
    };
    int deaths = 0;
    {
        game::Root root;
        auto* delayed = root.GetService<game::services::DelayedActions>();
        ASSERT_NE(delayed, nullptr);
        EXPECT_EQ(delayed, &root.GetDelayedActions());
        EXPECT_EQ(root.GetService<Other>(), nullptr);
        auto* first = new Other(&deaths);
        root.RegisterService<Other>(first);
        // The first registration wins. The root owns what it is handed even when it refuses it, so
        // the second service is deleted at once.
        root.RegisterService<Other>(new Other(&deaths)); // refused, not leaked
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(root.GetService<Other>(), first);

        int ran = 0;
        // Post only queues the action; the next root update runs it.
        delayed->Post([&] { ++ran; });
        EXPECT_TRUE(root.Update(0.1f));
        EXPECT_EQ(ran, 1);
    }
    // One death from the refused service and one from the registered service, which goes with the
    // root.
    EXPECT_EQ(deaths, 2);
}

} // namespace
