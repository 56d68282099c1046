// The game screen: set-up, the level's frame and taps, pause, restart, the
// way out and the level's end.
#include "sources/Game/Screens/GameScreen.h"

#include <utility>

#include "game/src/controls/area.h"
#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "sources/Game/Services/AdsManager.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Windows/FinishWindow.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Windows/LooseWindow.h"
#include "sources/Game/Windows/PauseWindow.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "vexo/animate/scheduler.h"
#include "vexo/animation/fade.h"
#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/mp/node/emitter.h"

namespace {

// Runs one level from set-up to exit and ties it to its buttons, HUD, windows, music and saved
// profile. Setup either diverts to an advertisement or loads the level; OnStart then starts it and
// Update feeds it time until a pause, a restart or the level's end. The static members carry what
// must outlast one screen: the level to play, the return from an advertisement and a pause still
// owed. Button, touch and posted callbacks reach the screen through weak copies of m_self, so they
// do nothing once it is gone.
GameScreen::AdProviderSink& AdSink()
{
    static GameScreen::AdProviderSink sink;
    return sink;
}

// Held inside the function, so it is built on first use and can be set or asked for at any point
// of the program's start.
GameScreen::DueProviderQuery& DueQuery()
{
    static GameScreen::DueProviderQuery query;
    return query;
}

} // namespace

LevelProfile* GameScreen::currentLevel = nullptr;
std::int32_t GameScreen::lastPlayedLevel = 0;
bool GameScreen::returningFromAd = false;
namespace {

// Holds (frozen) or lets go on the particle emitters of the subtree.
void FreezeEmitters(vexo::lib3d::node::Node& node, bool frozen)
{
    if (auto* emitter = dynamic_cast<mp::node::Emitter*>(&node))
        emitter->SetActive(!frozen);
    for (vexo::lib3d::node::Node* child : node.get_children())
        FreezeEmitters(*child, frozen);
}

} // namespace

bool GameScreen::pendingPause = false;

// The advertisement sink and the provider query are not touched; they keep what was last set.
void GameScreen::ResetModuleState()
{
    currentLevel = nullptr;
    lastPlayedLevel = 0;
    returningFromAd = false;
    pendingPause = false;
}

void GameScreen::SetAdProviderSink(AdProviderSink sink)
{
    AdSink() = std::move(sink);
}

void GameScreen::SetDueProviderQuery(DueProviderQuery query)
{
    DueQuery() = std::move(query);
}

// m_self points at the screen without owning it. Handlers hold it weakly and check both that it
// still exists and that the pointer inside is not null.
GameScreen::GameScreen() : m_self(std::make_shared<GameScreen*>(this))
{
    // The levels played here show the game's heads-up display and read its
    // tutorials.
    GUIController::Install();
    TutorialLoader::Install();
}

// The pointer in m_self is cleared first, so that a handler which fires while the level is being
// destroyed finds no screen.
GameScreen::~GameScreen()
{
    *m_self = nullptr;
    // A screen destroyed while paused still holds the suspension taken by SetPaused(true), which
    // would otherwise outlast it.
    SoundManager::Instance().SuspendMusic(false);
    m_level.reset();
}

std::vector<scene_names::List> GameScreen::GetSceneNames() const
{
    return {scene_names::gamescreen::kAll};
}

void GameScreen::Setup()
{
    // Coming back from the advertisement screen skips this step; asking again here could send the
    // player round in a loop.
    if (!returningFromAd) {
        const std::string provider = DueQuery() ? DueQuery()() : AdsManager::Instance().GetDueProvider();
        if (!provider.empty()) {
            if (auto settings = AppProfile::Instance().FindAdSettings(provider)) {
                if (settings->considerMemoryIntensive) {
                    // Set before the exit is raised, so that the next set-up sees it. This path
                    // returns with m_setUp still false and no level loaded, which is why OnStart,
                    // Update, OnResume and OnPauseButton test that flag.
                    returningFromAd = true;
                    if (AdSink())
                        AdSink()(provider);
                    if (vexo::lib3d::node::Node* root = GetDefaultRoot(); root && root->Visibility.Get())
                        root->Visibility.Set(false);
                    RaiseExit("Ad");
                    return;
                }
                AdsManager::Callback done = [] {};
                if (settings->mutesMusic) {
                    SoundManager::Instance().SuspendMusic(true);
                    // Captures nothing of the screen, so it can still release the music after the
                    // screen has gone.
                    done = [] { SoundManager::Instance().SuspendMusic(false); };
                }
                AdsManager::Instance().ShowAd(provider, done, done);
            }
        }
    }
    // Cleared once used, so that the set-up after this one looks for a due advertisement again.
    returningFromAd = false;
    SoundManager::Instance().PlayGameTheme();
    BindButton(vexo::Atom(scene_names::gamescreen::kPauseButton.name), &GameScreen::OnPauseButton);
    BindButton(vexo::Atom(scene_names::gamescreen::kRestartButton.name), &GameScreen::OnRestartButton);

    // A flow that starts here has chosen no level: the first one plays.
    if (!currentLevel)
        currentLevel = &LevelManager::Instance().GetLevelProfile(1);
    // Frees the old level before the next is loaded; the assignment below would delete it only
    // after the new one had been built.
    m_level.reset();
    // The level's sounds are opened before it starts: a sound file that
    // does not open is named now and stays silent, never ending the play.
    SoundManager::Instance().PrepareEffects();
    m_level = LoadLevel(*currentLevel);
    m_level->SetScreen(this, GetSite());
    m_level->Attach(GetDefaultRoot(), &scene_names::Require(Names(), scene_names::gamescreen::kTutorial));
    ConnectTouchArea();
    lastPlayedLevel = currentLevel->number;
    // Set last: when a lookup above throws, the flag stays false and the hooks that test it keep
    // away from a half-built screen.
    m_setUp = true;
}

void GameScreen::ConnectTouchArea()
{
    auto& area = scene_names::Require<game::controls::Area>(Names(), scene_names::gamescreen::kTouchArea);
    std::weak_ptr<GameScreen*> self = m_self;
    area.beginSignal.Connect([self](game::controls::Control*, game::input::TouchEvent* event) {
        auto screen = self.lock();
        if (screen && *screen && event && (*screen)->m_level)
            (*screen)->m_level->OnTouch(*event);
    });
}

// Does nothing when Setup left for an advertisement, since there is no level to start.
void GameScreen::OnStart()
{
    if (!m_setUp)
        return;
    m_level->Start();
    m_started = true;
    for (const scene_names::Optional& node : scene_names::gamescreen::kLaidOut)
        PrepareLayout(node.name);
    if (vexo::lib3d::node::Node* hud = GetHud())
        hud->get_broadcast().broadcast(vexo::Atom("Show"), false);
    // Serves a pause pressed while the previous screen was leaving. It waits until the level has
    // started, and the request is used up even when the level is already finished.
    if (pendingPause) {
        pendingPause = false;
        if (!m_level->IsFinished() && !m_paused) {
            SetPaused(true);
            OpenPauseWindow();
        }
    }
}

// Frame time that passes during a pause is dropped, not saved up, so the level goes on from where
// it stood.
void GameScreen::Update(float dt)
{
    if (!m_paused && m_setUp)
        m_level->Update(dt);
}

void GameScreen::OnPauseButton()
{
    if (!m_setUp)
        return;
    // Tested before the finished and paused checks, so that a request made during a restart is
    // kept for the next screen instead of being dropped.
    if (m_leaving) {
        pendingPause = true;
        return;
    }
    if (m_level->IsFinished() || m_paused)
        return;
    SetPaused(true);
    OpenPauseWindow();
}

void GameScreen::OpenPauseWindow()
{
    // The site is handed the shared pointer; the screen keeps only a plain pointer and a weak one,
    // so it does not keep the window alive.
    auto window = std::make_shared<PauseWindow>(m_level.get(), this);
    m_pauseWindow = window.get();
    m_pauseWindowRef = window;
    GetSite()->ShowWindow(window, true);
}

void GameScreen::SetPaused(bool paused)
{
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    if (!root)
        return;
    // Suspensions of the music are counted, so a repeated call must not get through: two pauses
    // followed by one resume would leave the music silent.
    if (paused == m_paused)
        return;
    m_paused = paused;
    root->get_animations().pause(paused, true);
    // The level's scene stands still with it: the field's and the
    // background's animations (the candies' glints), and every particle
    // emitter of the screen, which advances on its own rather than as a
    // node animation.
    const scene_names::Name* const levelLayers[] = {&scene_names::gamescreen::kGameField,
                                                    &scene_names::gamescreen::kBackground};
    // A layer that the scene lacks is passed over.
    for (const scene_names::Name* layer : levelLayers)
        if (vexo::lib3d::node::Node* levelRoot = scene_names::FindNode(Names(), *layer))
            levelRoot->get_animations().pause(paused, true);
    for (const scene_names::Name* layer : levelLayers)
        if (vexo::lib3d::node::Node* layerRoot = scene_names::FindNode(Names(), *layer))
            FreezeEmitters(*layerRoot, paused);
    FreezeEmitters(*root, paused);
    SoundManager::Instance().SuspendMusic(paused);
}

// Both branches post their work instead of doing it inside the key's own handling. The window is
// captured weakly, because it may have closed before the scheduler runs.
void GameScreen::OnBackKey(HotkeyEvent* event)
{
    if (m_pauseWindow) {
        std::weak_ptr<PauseWindow> window = m_pauseWindowRef;
        vexo::animate::Scheduler::Instance().Post(
            [window] {
                if (auto open = window.lock())
                    open->Resume();
            },
            0.0f);
        // Forgotten at once, so that a second press before the scheduler runs does not post Resume
        // to the same window again.
        m_pauseWindow = nullptr;
        m_pauseWindowRef.reset();
    } else {
        PostToScheduler([](GameScreen& screen) { screen.OnPauseButton(); });
    }
    if (event)
        event->SetHandled();
}

void GameScreen::PostToScheduler(std::function<void(GameScreen&)> work)
{
    std::weak_ptr<GameScreen*> self = m_self;
    vexo::animate::Scheduler::Instance().Post(
        [self, work = std::move(work)] {
            if (auto screen = self.lock(); screen && *screen)
                work(**screen);
        },
        0.0f);
}

// m_paused is left as it is: with a pause in force the music stays paused and Update still holds
// back the level's time, although the level is made active again.
void GameScreen::OnResume()
{
    if (!m_setUp || m_level->IsFinished())
        return;
    if (Tutorial* tutorial = TutorialOf(*m_level))
        tutorial->HideCurrentHint();
    SoundManager::Instance().SetMusicPaused(m_paused);
    m_level->SetActive(true);
}

void GameScreen::OnRestartButton()
{
    // Set first, so that a pause asked for from here on goes to pendingPause.
    m_leaving = true;
    m_level->SetActive(false);
    GetSite()->EnableInput(false);
    if (vexo::lib3d::node::Node* hud = GetHud()) {
        std::weak_ptr<GameScreen*> self = m_self;
        // Subscribed before Leave, which broadcasts "Hide": the signal that the hiding has
        // finished is what calls Restart, and a later subscription could miss it.
        hud->get_broadcast().subscribe(vexo::Atom("HideAnimationFinished"), [self] {
            if (auto screen = self.lock(); screen && *screen)
                (*screen)->Restart();
        });
    }
    // With no picture, Leave stops the level and returns before it makes a copy of the background.
    Leave(std::string());
}

// The level still exists at this point, since Leave only stops it, so its number can be reported;
// 0 stands for no level.
void GameScreen::Restart()
{
    Analytics::Instance().OnLevelRestarted(m_level ? m_level->GetNumber() : 0);
    RaiseExit("Restart");
}

void GameScreen::Leave(const std::string& picture)
{
    m_level->CloseTutorial();
    if (vexo::lib3d::node::Node* hud = GetHud())
        hud->get_broadcast().broadcast(vexo::Atom("Hide"), false);
    m_level->Stop();
    if (picture.empty())
        return;
    // The copy is made under the background's own parent, so a background that is absent or
    // detached ends the work here.
    vexo::lib3d::node::Sprite* background = m_level->GetDecorations().GetPicture();
    if (!background || !background->get_parent())
        return;
    auto* copy = static_cast<vexo::lib3d::node::Sprite*>(background->duplicate_in_parent());
    // A background at Z 5 gets its copy at 4.9. The copy starts fully transparent, so the new
    // picture does not flash up before the fade begins.
    copy->Z.Set(background->Z.Get() - kLeaveCopyDepth);
    copy->set_image(vexo::filesystem::String(picture), false, 0);
    copy->Opacity.Set(0.0f);
    copy->get_animations().run(std::make_unique<vexo::animation::Fade>(copy, kLeaveFadeSeconds, false));
}

// Saves as soon as the goal is reached, so that the win is kept even if the game closes before the
// finish window opens. The record is written first, as the save would otherwise miss it.
void GameScreen::OnGoalReached()
{
    if (!m_level)
        return;
    FinishWindow::RecordWin(*m_level);
    Profile::Instance().Save();
}

void GameScreen::OnLevelFinished(int /*score*/, float /*elapsedTime*/, bool won)
{
    // A win was saved when its goal was reached, and its result is saved by
    // the finish window as it opens, a moment later: a loss is saved here.
    if (!won)
        Profile::Instance().Save();
    if (vexo::lib3d::node::Node* hud = GetHud())
        hud->get_broadcast().broadcast(vexo::Atom("Hide"), false);
    // Both windows receive plain pointers to the screen and its level, so m_level must not be
    // replaced or reset while one of them is using it.
    std::shared_ptr<game::windows::WindowBase> window;
    if (won)
        window = std::make_shared<FinishWindow>(this, m_level.get());
    else
        window = std::make_shared<LooseWindow>(this, m_level.get());
    GetSite()->ShowWindow(window, true);
    DropBackKey();
}

// A screen without a site or without controls ends in the same exception as one without the
// button, so a caller never gets null back.
game::controls::Button* GameScreen::BindButton(const vexo::Atom& name, void (GameScreen::*handler)())
{
    game::controls::ControlCollection* controls = GetControls();
    std::shared_ptr<game::controls::Button> button = controls ? controls->FindButton(name) : nullptr;
    if (!button)
        throw vexo::Gluck("GameScreen::BindButton", "Unable to find key " + name.GetName());
    std::weak_ptr<GameScreen*> self = m_self;
    button->clickSignal.Connect([self, handler](game::controls::Control*, game::input::TouchEvent*) {
        if (auto screen = self.lock(); screen && *screen)
            ((*screen)->*handler)();
    });
    return button.get();
}

game::controls::ControlCollection* GameScreen::GetControls()
{
    return GetSite() ? GetSite()->GetControls() : nullptr;
}

vexo::lib3d::node::Node* GameScreen::GetHud() const
{
    // Checked when the screen was set up (Required); null only before that.
    return GetSite() ? scene_names::FindNode(Names(), scene_names::gamescreen::kHud) : nullptr;
}

// Unlike a button in BindButton, a missing bar is not an error, so callers must be ready for null.
vexo::lib3d::node::Node* GameScreen::FindMonstersBar() const
{
    return GetSite() ? scene_names::FindNode(Names(), scene_names::hud::kMonstersBar) : nullptr;
}

void GameScreen::RaiseExit(const std::string& exitName)
{
    // With the ending due, "Menu" becomes "GameComplete"; other names, such as "Restart" or "Ad",
    // pass unchanged. The choice is made when the exit is raised, so a win recorded during this
    // level already counts.
    MenuScreen::RaiseExit(exitName == "Menu" && Profile::Instance().IsEndingDue() ? "GameComplete" : exitName);
}

// The level loaded here plays on unchanged; the new choice is read by the next Setup.
void GameScreen::SetNextLevel(LevelProfile* level)
{
    currentLevel = level;
}

game::ScreenBackendSite* GameScreen::GetWindowSite() const
{
    return GetSite();
}
