// The stage of the screen tests.
#include "screen_stage_support.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "game/src/flow/flow_manager.h"
#include "game/src/services/text.h"
#include "game/src/text_service.h"
#include "sources/Game/Screens/AchievementsScreen.h"
#include "sources/Game/Screens/AdScreen.h"
#include "sources/Game/Screens/CreditsScreen.h"
#include "sources/Game/Screens/GameCompleteScreen.h"
#include "sources/Game/Screens/LoadingScreen.h"
#include "tests/support/data_package.h"
#include "tests/support/wait.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/provider.h"
#include "vexo/time.h"
#include "vexo/xml/stream.h"

namespace screentest {

namespace {

// Seconds of loading per frame, as the game's application gives it.
constexpr double kPrecacheBudget = 0.1;

} // namespace

// Runs a game root frame by frame over a flow held in memory, so that tests can move between
// screens, send touches and read back pixels. The constructor brings up resources, hardware and
// the root; Start must then hand the root a flow before frames have a screen to run. Run,
// WaitUntil and Settle all advance the game through Frame, which updates and loads but does not
// render. Draw is the separate rendering path and leaves game time alone. The flow built here
// reuses screens under several entry names, so tests tell places apart by entry and not by screen
// file.
std::string TestFlow(const std::string& start)
{
    // The start name is spliced in as it is, so it has to match one of the entries below, for
    // example "MainMenu".
    return R"(<Flow Start=")" + start + R"(">
  <LoadingScreen Name="Loading" Path="data/screens/loading.screen" AlwaysLoaded="true"/>
  <Entry Name="MainMenu">
    <Screen><Resource Path="data/screens/title.screen"/></Screen>
    <Exit Name="Credits" Entry="Credits"/>
    <Exit Name="Achievements" Entry="Achievements"/>
    <Exit Name="GameComplete" Entry="GameComplete"/>
  </Entry>
  <Entry Name="LevelSelect">
    <Screen><Resource Path="data/screens/title.screen"/></Screen>
    <Exit Name="Game" Entry="Game" Loading="Loading"/>
  </Entry>
  <Entry Name="Game">
    <Screen><Resource Path="data/screens/title.screen"/></Screen>
    <Exit Name="Ad" Entry="Ad"/>
    <Exit Name="RealGame" Entry="RealGame"/>
  </Entry>
  <Entry Name="Credits">
    <Screen><Resource Path="data/screens/credits.screen"/></Screen>
    <Exit Name="Menu" Entry="MainMenu"/>
  </Entry>
  <Entry Name="Achievements">
    <Screen><Resource Path="data/screens/achievements.screen"/></Screen>
    <Exit Name="Menu" Entry="MainMenu"/>
  </Entry>
  <Entry Name="GameComplete">
    <Screen><Resource Path="data/screens/complete.screen"/></Screen>
    <Exit Name="Exit" Entry="MainMenu"/>
  </Entry>
  <Entry Name="Ad">
    <Screen><Resource Path="data/screens/ad.screen"/></Screen>
    <Exit Name="Dismiss" Entry="Game"/>
  </Entry>
  <Entry Name="RealGame">
    <Screen><Resource Path="data/screens/game.screen"/></Screen>
    <Exit Name="Ad" Entry="RealAd"/>
  </Entry>
  <Entry Name="RealAd">
    <Screen><Resource Path="data/screens/ad.screen"/></Screen>
    <Exit Name="Dismiss" Entry="RealGame"/>
  </Entry>
</Flow>)";
}

ScreenStage::Services::Services(vexo::resource::Manager::Factory resources)
    : vexo::resource::Manager::Creator(std::move(resources))
{}

ScreenStage::ScreenStage(int width, int height)
{
    m_services = std::make_unique<Services>([this] {
        auto memory = std::make_unique<xmltest::MemoryProvider>();
        // A plain pointer kept so that files can be added later; the provider itself is owned
        // through the resource manager, so the pointer is good only while m_services lives.
        m_memory = memory.get();
        auto package = test_support::DataPackage();
        return std::unique_ptr<vexo::resource::ResourceProvider>(
            vexo::resource::PriorityProvider::Create(std::move(memory), std::move(package)));
    });
    render_support::StartedHardware started = render_support::StartHardware(width, height, "screens");
    m_window = started.window;
    m_hardware = started.hardware;
    // A failed start is kept here and not thrown, so tests that never draw can still run; Draw
    // throws this text when there is no hardware.
    m_error = std::move(started.error);
    // The bus is shared by the whole process, so touches left by an earlier test are dropped
    // before this stage begins.
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Clear();

    root = std::make_unique<game::Root>();
    auto* text = new game::TextServiceImpl();
    root->RegisterService<game::services::Text>(text);
    text->Parse(vexo::filesystem::String("data/strings/en.strings"));
    game::ScreenBackendFactory& backends = root->GetBackendFactory();
    // The back ends are registered here so that their names are known before Start supplies a
    // flow.
    backends.RegisterBackend<AchievementsScreen>("AchievementsScreen");
    backends.RegisterBackend<CreditsScreen>("CreditsScreen");
    backends.RegisterBackend<LoadingScreen>("LoadingScreen");
    backends.RegisterBackend<AdScreen>("AdScreen");
    backends.RegisterBackend<GameCompleteScreen>("GameCompleteScreen");
}

ScreenStage::~ScreenStage()
{
    // The root goes first, while the animation manager, the services and the hardware it has been
    // using still exist.
    root.reset();
    vexo::animation::AnimationManager::DeleteInstance();
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Clear();
    m_services.reset(); // stops the hardware while its window exists
    if (m_window)
        DestroyWindow(m_window);
}

// The flow is stored as one memory file and reached through a second that wraps it in the
// ScreenFlow element the parser is given as its root. A flow that does not parse throws before
// SetFlow, so the game root keeps what it had.
void ScreenStage::Start(const std::string& flowText)
{
    Add("test.flow", flowText);
    Add("wrap.game", R"(<ScreenFlow><Resource Path="test.flow"/></ScreenFlow>)");
    game::flow::FlowDefinition definition;
    vexo::xml::Root document(definition, "ScreenFlow");
    vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(vexo::filesystem::String("wrap.game")));
    if (!stream.Parse(document))
        throw vexo::Gluck("screentest::ScreenStage::Start", "the flow did not read");
    root->SetFlow(definition.TakeManager());
}

// Input is dispatched before the updates, and the precache step follows the root's update, so
// pictures requested in that update can begin loading in the same frame. With dt at zero the
// loading still advances, which WaitUntil relies on.
void ScreenStage::Frame(float dt)
{
    vexo::input::Manager::Dispatch();
    vexo::animation::AnimationManager::Instance().Update(dt);
    root->Update(dt);
    vexo::lib3d::material::precache_step(vexo::GetTicks(), kPrecacheBudget);
    vexo::animate::Soul::Creator::Update(dt);
}

// The last step is cut to what remains: 0.25 seconds at a dt of 0.1 runs steps of 0.1, 0.1 and
// about 0.05. The dt must be above zero, or the remaining time never shrinks; zero seconds runs no
// frame.
void ScreenStage::Run(float seconds, float dt)
{
    while (seconds > 0.0f) {
        const float step = std::min(dt, seconds);
        Frame(step);
        seconds -= step;
    }
}

// Frames of no time let loading proceed without moving the game clock, and the short sleep leaves
// the background loader room to work. Reaching the waiting limit prints the message and returns
// false, so the caller decides whether that is a failure.
bool ScreenStage::WaitUntil(const std::function<bool()>& condition)
{
    const ::testing::AssertionResult held = vexo_test::WaitFor("the stage's condition", condition, [this] {
        Frame(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    if (!held)
        std::fprintf(stderr, "%s\n", held.message());
    return held;
}

void ScreenStage::Settle()
{
    WaitUntil([this] { return !game::IsPrecachePending(); });
    // Twenty frames of 0.05 make one second of game time, run even if the wait above gave up.
    for (int i = 0; i < 20; ++i)
        Frame(0.05f);
}

std::string ScreenStage::Entry() const
{
    game::flow::EntryDefinition* entry = root->GetSwitcher().GetCurrentEntry();
    return entry ? entry->GetName() : std::string();
}

// Answers null when there is no current screen, no "Default" layer or no node of that name, so
// callers can test for absence.
vexo::lib3d::node::Node* ScreenStage::Find(const std::string& name) const
{
    game::BaseScreen* screen = Screen();
    vexo::lib3d::node::Root* layer = screen ? screen->FindNode("Default") : nullptr;
    return layer ? layer->find_child(vexo::Atom(name), true) : nullptr;
}

void ScreenStage::Touch(int phase, float x, float y)
{
    vexo::input::TouchEvent event;
    event.phase = phase;
    event.x = x;
    event.y = y;
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Push(event);
}

// With a null screen the whole root is rendered, and its result decides whether the frame counts;
// a given screen counts as rendered at once. Throws when the hardware never started or no complete
// frame came within the waiting limit.
render_support::Pixels ScreenStage::Draw(game::BaseScreen* screen)
{
    if (!m_hardware)
        throw vexo::Gluck("screentest::ScreenStage::Draw", m_error);
    render_support::Pixels pixels;
    // The screen is drawn until a frame drew it with its pictures loaded
    // (they load on the background loader, at its own pace).
    bool done = false;
    const ::testing::AssertionResult drawn = vexo_test::WaitFor(
        "the screen drawn with its pictures loaded", [&done] { return done; }, [&] {
            // Taken before drawing, so a count of zero means that this very frame was drawn with
            // nothing left to load.
            const int pending = vexo::lib3d::material::precache_step(vexo::GetTicks(), kPrecacheBudget);
            if (pending != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // A frame that cannot start is skipped and tried again on the next pass of the wait.
            if (!m_hardware->start_frame())
                return;
            // Clearing to opaque black keeps an earlier frame from showing through where the
            // screen draws nothing.
            vexo::lib3d::hard::RenderList clear;
            clear.clear_color = vexo::Color(0.0f, 0.0f, 0.0f, 1.0f);
            m_hardware->render(clear, m_hardware);
            bool rendered = true;
            if (screen)
                screen->Render(*m_hardware);
            else
                rendered = root->Render(*m_hardware);
            // Read while the frame is still open. Each pass replaces the pixels, so the ones
            // returned belong to the frame that ended the wait.
            pixels = render_support::ReadBackBuffer(*m_hardware);
            m_hardware->end_frame();
            done = rendered && pending == 0;
        });
    if (!drawn)
        throw vexo::Gluck("screentest::ScreenStage::Draw", drawn.message());
    return pixels;
}

} // namespace screentest
