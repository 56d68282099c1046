// The game's application: construction, the initialise hook, the frame,
// the keyboard, fullscreen, exit and destruction.
#include "sources/Game/TibboLumoApplication.h"

#include <atomic>
#include <cstdint>

#include "Quillet/src/Quillet.h"
#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "platform/win32/kernel.h"
#include "platform/win32/termination.h"
#include "sources/Game/ExitCodes.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/Balance.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Screens/LevelSelectScreen.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Screens/MainMenuIntro.h"
#include "sources/Game/Screens/MainMenuScreen.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Screens/AchievementsScreen.h"
#include "sources/Game/Screens/AdScreen.h"
#include "sources/Game/Screens/CreditsScreen.h"
#include "sources/Game/Screens/GameCompleteScreen.h"
#include "sources/Game/Screens/LoadingScreen.h"
#include "sources/Game/ResourceLayout.h"
#include "sources/Game/WindowSize.h"
#include "sources/Game/Services/SoundManager.h"
#include "sources/Game/Screens/ScreenClasses.h"
#include "sources/Game/Screens/SplashScreen.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialLinkNode.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "sources/Web/CurlNetApi.h"
#include "sources/Web/NetworkAccessManager.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/quillet_creator.h"
#include "vexo/logs.h"
#include "vexo/mp/particle_system.h"
#include "vexo/random.h"
#include "vexo/resource/resource.h"
#include "vexo/settings.h"
#include "vexo/window.h"
#include "vexo/xml/stream.h"

namespace {

constexpr const char* kGameFile = "data/tibbolumo.game";
constexpr const char* kSettingsFile = "data/settings.xml";
constexpr const char* kParticleFolder = "data/game/";

// The text library's glyph cache: faces kept open, size objects, bytes.
constexpr std::uint32_t kCachedFaces = 10000;
constexpr std::uint32_t kCachedSizes = 10000;
constexpr std::uint32_t kCachedBytes = 100000000;

// Whether the Alt key was last seen pressed; one for the process, as the
// keyboard is.
std::atomic<bool> g_altDown{false};
std::atomic<bool> g_exitSaveFailed{false};
// The profile the game runs on, once it exists (what a save at the end saves).
std::atomic<Profile*> g_runningProfile{nullptr};

// The save of an end that the main thread did not reach (a request to end
// the game while its main thread is stuck), run on a thread of the end
// watch's own: the profile as it stands; the exit code of the end.
int SaveAtStuckEnd()
{
    Profile* profile = g_runningProfile.load();
    if (!profile)
        return 0;
    try {
        return !profile->Save() && profile->SaveFailed() ? game_entry::kSaveFailedExitCode : 0;
    } catch (...) {
        return game_entry::kSaveFailedExitCode;
    }
}

std::atomic<TibboLumoApplication::StepHook> g_stepHook{nullptr};

void Step(const char* name)
{
    if (TibboLumoApplication::StepHook hook = g_stepHook.load())
        hook(name);
    platform::win32::HoldIfAsked(name);
}

// The low 32 bits of the performance counter, or of the millisecond tick
// count where there is no counter.
unsigned StartSeed()
{
    LARGE_INTEGER counter{};
    if (QueryPerformanceCounter(&counter))
        return static_cast<unsigned>(static_cast<std::uint64_t>(counter.QuadPart) & 0xFFFFFFFFu);
    return static_cast<unsigned>(GetTickCount());
}

// Reads only the "Window" size of a game file; every other element and
// attribute is passed over.
class GameFileWindow : public vexo::xml::ObjectANSI {
public:
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override
    {
        GameFileWindow inner;
        inner.m_window = name == "Window";
        if (!provider.ParseObject(inner))
            return false;
        if (inner.m_window) {
            width = inner.width;
            height = inner.height;
        }
        return true;
    }
    bool OnText(vexo::xml::Provider&, const std::string&) override { return true; }
    bool OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value) override
    {
        if (m_window && name == "Width")
            return vexo::converter::ParseUnsigned(value, width);
        if (m_window && name == "Height")
            return vexo::converter::ParseUnsigned(value, height);
        return true;
    }

    unsigned width = 0;
    unsigned height = 0;

private:
    bool m_window = false;
};

// The XML reader's own failures (a malformed document) count as a file that
// does not read as a game file.
bool IsReaderError(const vexo::Gluck& error)
{
    return error.place == "vexo::xml::StreamXmlReader::ParseObject";
}

} // namespace

std::unique_ptr<vexo::resource::ResourceProvider> TibboLumoApplication::CreateRootProvider()
{
    return ResourceLayout::CreateRootProvider();
}

TibboLumoApplication::TibboLumoApplication(Parameters parameters)
    : TibboLumoApplication(std::move(parameters), &TibboLumoApplication::CreateRootProvider)
{}

TibboLumoApplication::TibboLumoApplication(Parameters parameters, vexo::resource::Manager::Factory resources)
    : vexo::logs::Creator(parameters.applicationName),
      vexo::resource::Manager::Creator(std::move(resources)),
      vexo::lib3d::QuilletCreator(
          Quillet::CacheLimits().maxFaces(kCachedFaces).maxSizes(kCachedSizes).maxBytes(kCachedBytes)),
      GameApplication(std::move(parameters))
{
    m_settings = std::make_unique<vexo::Settings>(kSettingsFile);
    web::NetworkAccessManager::Instance().setNetApi(std::make_shared<web::CurlNetApi>());
    m_keyboardSlot = vexo::input::EventBus<vexo::input::GenericEvent>::Instance().Connect(
        this, &TibboLumoApplication::OnKeyboardEvent);
    // The session ends under the game (the display gone): the process ends
    // once the window has answered, so what the destructor would save is
    // saved now.
    // Minimised, or no longer shown (X desktops unmap the windows they
    // minimise): noted for the next update (FollowMinimised).
    GetWindowCreator().AddHook([this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_SIZE)
            m_minimised = wParam == SIZE_MINIMIZED;
        return 0;
    });
    GetWindowCreator().AddHook([](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_ENDSESSION && wParam) {
            try {
                Profile::Instance().Save();
            } catch (const vexo::Gluck&) {
                // As in the destructor: nothing to save before the profile exists.
            }
        }
        return 0;
    });
}

TibboLumoApplication::~TibboLumoApplication()
{
    if (m_keyboardSlot != 0) {
        vexo::input::EventBus<vexo::input::GenericEvent>::Instance().Disconnect(m_keyboardSlot);
        m_keyboardSlot = 0;
    }
    Step("KeyboardDisconnected");
    g_exitSaveFailed = false;
    // A stuck end's watch that has begun to save ends the game itself.
    if (!platform::win32::BeginOwnEndSave())
        Sleep(INFINITE);
    try {
        Profile& profile = Profile::Instance();
        g_exitSaveFailed = !profile.Save() && profile.SaveFailed();
    } catch (const vexo::Gluck&) {
        // A start that failed before the profile existed may not be able to
        // make one (no level catalogue): there is nothing to save then, and a
        // destructor must not throw.
    }
    platform::win32::OwnEndSaveDone(g_exitSaveFailed ? game_entry::kSaveFailedExitCode : 0);
    Step("ProfileSaved");
    Preloader::Destroy();
    Step("PreloaderDeleted");
    m_fullscreenChanged.DisconnectAll();
    Step("FullscreenSignalEmptied");
}

vexo::lib3d::hard::RendererBase* TibboLumoApplication::CreateLinksRenderer()
{
    return new LinksRenderer;
}

TibboLumoApplication::StepHook TibboLumoApplication::SetStepHook(StepHook hook)
{
    return g_stepHook.exchange(hook);
}

std::optional<bool> TibboLumoApplication::remembered_fullscreen() const
{
    try {
        return Profile::Instance().fullscreen != 0;
    } catch (const vexo::Gluck&) {
        // No profile can be made (the start fails on it later): nothing remembered.
        return std::nullopt;
    }
}

void TibboLumoApplication::window_mode_size(int& width, int& height)
{
    GameFileWindow window;
    bool parsed = false;
    try {
        vexo::xml::Root root(window, "Game");
        vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(vexo::filesystem::String(kGameFile)));
        parsed = stream.Parse(root);
    } catch (const vexo::Gluck&) {
        // The start reads the file again and says what is wrong with it.
    }
    if (!parsed)
        window.width = window.height = 0;
    const game_entry::WindowSize size = game_entry::WindowModeSize(
        GetWindowCreator().GetWindow(), static_cast<std::int32_t>(window.width), static_cast<std::int32_t>(window.height));
    width = size.width;
    height = size.height;
}

void TibboLumoApplication::DoInitialize(game::GameDefinition& definition)
{
    // The tutorial node types, before anything reads a scene file.
    RegisterTutorialNodeNode();
    RegisterTutorialCircleNode();
    RegisterTutorialLinkNodeNode();
    Step("TutorialNodeTypes");
    // The first main menu after start-up plays its intro.
    SetMainMenuIntroPending();
    Step("MainMenuFirstShow");
    LinksRenderer::Register(&TibboLumoApplication::CreateLinksRenderer);
    Step("LinksRenderer");

    Profile& profile = Profile::Instance();
    g_runningProfile = &profile;
    platform::win32::SetEndSave(&SaveAtStuckEnd);
    SoundManager::Instance().ApplyProfile(profile);
    SoundManager::Instance().PlayMainTheme();
    Step("SoundSwitchesAndMainTheme");

    vexo::SeedRand(StartSeed());
    Step("RandomSeeded");

    const vexo::filesystem::String gameFile(kGameFile);
    // Held (as its XML stream) until the end of the hook.
    auto gameStream = std::make_unique<vexo::xml::StreamResource>(vexo::resource::Manager::CreateResource(gameFile));
    Step("GameFileOpened");

    // The screen back-end classes, each under its class name.
    RegisterScreenClasses(definition.GetBackendFactory(), this);
    // The game screen names the provider of an advertisement that needs the
    // advertisement screen.
    GameScreen::SetAdProviderSink(&AdScreen::SetProvider);
    Step("ScreenBackends");

    mp::ParticleSystem::create(kParticleFolder);
    Step("ParticleSystem");

    bool parsed = false;
    vexo::xml::Root root(definition, "Game");
    try {
        parsed = gameStream->Parse(root);
    } catch (const vexo::Gluck& error) {
        if (!IsReaderError(error))
            throw;
    }
    if (!parsed) {
        // What the reader refused, at its line, where it said (a value the
        // game file gives that is no value of its attribute).
        const std::string refused = vexo::xml::RefusalText(kGameFile, kGameFile);
        throw vexo::GluckBadResource("TibboLumoApplication::DoInitialize",
                                     refused == kGameFile ? std::string("Failed to load root game resource")
                                                          : "Failed to load root game resource: " + refused,
                                     gameFile);
    }
    Step("GameFileParsed");

    Balance::Instance();
    Step("Balance");

    SoundManager::Instance().SetSoundVolume(profile.GetSoundVolume());
    SoundManager::Instance().SetMusicVolume(profile.GetMusicVolume());
    Step("Volumes");

    AppProfile::Instance().RequestRemoteProfile();
    Step("RemoteSettingsRequested");

    if (profile.IsGameCompleted()) {
        Analytics::Instance().OnGameStartAfterVictory();
        Step("GameStartAfterVictory");
    }
    gameStream.reset();
    Step("GameFileReleased");
}

void TibboLumoApplication::FollowMinimised()
{
    // The music is silent while the window is away, and sounds again as
    // it was once the window is back.
    if (m_minimised != m_musicMutedAway) {
        m_musicMutedAway = m_minimised;
        SoundManager::Instance().SuspendMusic(m_minimised);
    }
    if (!m_minimised)
        return;
    // A level that runs while nobody sees it is paused: the pause window
    // waits for the player's return.
    game::Root* root = GetRoot();
    game::BaseScreen* screen = root ? root->GetSwitcher().GetCurrentScreen() : nullptr;
    auto* level = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    if (level && level->IsStarted() && !level->IsPaused() && !level->IsLeaving() && level->GetLevel() &&
        !level->GetLevel()->IsFinished())
        level->OnPauseButton();
}

bool TibboLumoApplication::Update(float dt)
{
    if (!m_running)
        return false;
    FollowMinimised();
    SoundManager::Instance().Update(dt);
    Profile::Instance().AddPlayTime(ClampFrameTime(dt));
    return GameApplication::Update(dt);
}

void TibboLumoApplication::Render()
{
    if (mp::ParticleSystem* particles = mp::ParticleSystem::instance())
        particles->update_atlases();
    GameApplication::Render();
}

bool TibboLumoApplication::CanExit()
{
    return true;
}

bool TibboLumoApplication::ToggleFullscreen()
{
    vexo::Window& window = GetWindowCreator().GetWindow();
    window.ToggleFullscreen();
    const bool fullscreen = window.IsFullscreen();
    Profile::Instance().fullscreen = fullscreen ? 1 : 0;
    m_fullscreenChanged.Emit(fullscreen);
    return fullscreen;
}

void TibboLumoApplication::RequestExit()
{
    if (CanExit())
        m_running = false;
}

void TibboLumoApplication::OnKeyboardEvent(vexo::input::GenericEvent& event)
{
    if (event.device != "Keyboard")
        return;
    if (event.kind == vexo::input::GenericEvent::Pressed) {
        if (event.key == "Alt")
            g_altDown = true;
        else if (event.key == "Enter" && g_altDown)
            ToggleFullscreen();
        else if (event.key == "Esc")
            HotkeyManager::Instance().EmitBack(); // the desktop's back key
    } else if (event.kind == vexo::input::GenericEvent::Released) {
        if (event.key == "Alt")
            g_altDown = false;
    }
}

bool TibboLumoApplication::ExitSaveFailed()
{
    return g_exitSaveFailed;
}

bool TibboLumoApplication::IsAltDown()
{
    return g_altDown;
}

void TibboLumoApplication::SetAltDown(bool down)
{
    g_altDown = down;
}
