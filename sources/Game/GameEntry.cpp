// The game's entry point: single instance, start-up, sizing, the main loop,
// the launches after it, and the error box.
#include "sources/Game/GameEntry.h"

#include <cxxabi.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "platform/dump/dump.h"
#include "platform/win32/display.h"
#include "platform/win32/file_sharing.h"
#include "platform/win32/kernel.h"
#include "platform/win32/process_start.h"
#include "platform/win32/shell.h"
#include "platform/win32/start_watch.h"
#include "platform/win32/termination.h"
#include "platform/win32/user.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/ResourceLayout.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/TibboLumoApplication.h"
#include "sources/Game/TibboLumoEnvironment.h"
#include "vexo/animate/soul.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/window.h"

namespace game_entry {

namespace {

// Files of the distribution opened after the main loop, when present.
constexpr const char* kLaunchedAfterExit[] = {"%app_path%/play.url", "%app_path%/fscommand/wgame.exe"};

// Requests the application's exit after a number of frames
// (VEXO_QUIT_AFTER_FRAMES), counted by the per-frame pump.
class FrameLimit : public vexo::animate::Soul {
public:
    FrameLimit(TibboLumoApplication& application, long frames) : Soul(true), m_application(application), m_left(frames)
    {}
    void update(float) override
    {
        if (--m_left == 0)
            m_application.RequestExit();
    }

private:
    TibboLumoApplication& m_application;
    long m_left;
};

// With kStallVariable set to N: after N frames the main thread stops for
// good, as one stuck in the driver would (tests of the end of a stuck game).
class MainLoopStall : public vexo::animate::Soul {
public:
    explicit MainLoopStall(long frames) : Soul(true), m_left(frames) {}
    void update(float) override
    {
        if (--m_left != 0)
            return;
        std::fputs("the main loop stalls\n", stderr);
        std::fflush(stderr);
        Sleep(INFINITE);
    }

private:
    long m_left;
};

// With kScreenLogVariable naming a file: a line "shown CLASS" there each time
// a screen has become the current one and every picture asked for has
// loaded, a line "won N" once the game screen's level N has reached its
// goal, and a line "window NAME" each time a window over the current screen
// has appeared, so that a check from outside knows what the player sees.
class ShownScreenLog : public vexo::animate::Soul {
public:
    ShownScreenLog(TibboLumoApplication& application, const char* path)
        : Soul(true), m_application(application), m_file(std::fopen(path, "a"))
    {}
    ~ShownScreenLog() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    void update(float) override
    {
        game::Root* root = m_application.GetRoot();
        game::BaseScreen* screen = root ? root->GetSwitcher().GetCurrentScreen() : nullptr;
        if (screen != m_screen) {
            m_screen = screen;
            m_told = false;
            m_wonLevel = nullptr;
            m_windows.clear();
        }
        if (m_file && screen) {
            NoteWin(*screen);
            NoteWindows(*screen);
        }
        if (!m_file || !screen || m_told || !screen->GetBackend() || game::IsPrecachePending())
            return;
        m_told = true;
        const char* mangled = typeid(*screen->GetBackend()).name();
        int status = 0;
        char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::fprintf(m_file, "shown %s\n", status == 0 && name ? name : mangled);
        std::fflush(m_file);
        std::free(name);
    }

private:
    void NoteWin(game::BaseScreen& screen)
    {
        const auto* game = dynamic_cast<const GameScreen*>(screen.GetBackend());
        const Level* level = game ? game->GetLevel() : nullptr;
        if (!level || level == m_wonLevel || !level->IsFinished() || level->IsLost())
            return;
        m_wonLevel = level;
        std::fprintf(m_file, "won %d\n", level->GetNumber());
        std::fflush(m_file);
    }

    void NoteWindows(game::BaseScreen& screen)
    {
        game::WindowManager* windows = screen.GetWindowManager();
        if (!windows)
            return;
        for (const auto& window : windows->GetOpenWindows()) {
            if (!window || !window->HasAppeared())
                continue;
            bool told = false;
            for (const auto& known : m_windows)
                told = told || known.lock() == window;
            if (told)
                continue;
            m_windows.push_back(window);
            std::fprintf(m_file, "window %s\n", window->GetName().GetName().c_str());
            std::fflush(m_file);
        }
    }

    TibboLumoApplication& m_application;
    std::FILE* m_file;
    game::BaseScreen* m_screen = nullptr;
    bool m_told = false;
    // The level last told as won (compared, never followed).
    const Level* m_wonLevel = nullptr;
    // The windows told over the current screen.
    std::vector<std::weak_ptr<game::windows::WindowBase>> m_windows;
};

// VEXO_NO_DIALOGS (but "0") or VEXO_QUIT_AFTER_FRAMES set: a run that no
// one watches.
bool IsScriptedRun()
{
    const char* noDialogs = std::getenv("VEXO_NO_DIALOGS");
    const char* frames = std::getenv("VEXO_QUIT_AFTER_FRAMES");
    return (noDialogs && *noDialogs && std::string(noDialogs) != "0") || (frames && *frames);
}

// How a wait for another start that holds the instance lock ended.
enum class InstanceWait {
    Held,        // the other start ended without a window: this one holds it now
    Raised,      // the other start's window came and was raised
    Unpublished, // the other start runs, but its window cannot be found (said on stderr)
    Unseen,      // the other start runs on a video driver that shows its window to nobody (said on stderr)
    TimedOut,    // its window did not come in time (said on stderr)
    Ended        // this start was asked to end (SIGTERM, SIGINT, SIGHUP) while it waited
};

// The data the instance lock guards: the profile, in its folder in the
// application's folder of the user's data folder. The lock lies in the
// folder where the profile's file really lies (its folder, or where a link of
// the user's own at the file leads), and on the file itself, so that every
// start of the user that would use that profile, by whatever path, finds it,
// whatever the start's surroundings. Nothing when the user has no data
// folder.
platform::win32::GuardedData GuardedProfile()
{
    platform::win32::GuardedData data;
    const std::string folder = vexo::filesystem::ApplicationDataFolder(kApplicationName);
    const std::size_t slash = folder.rfind('/');
    if (folder.empty() || folder[0] != '/' || slash == std::string::npos)
        return data;
    data.home = slash == 0 ? "/" : folder.substr(0, slash);
    data.application = folder.substr(slash + 1);
    // "%local_appdata%/tibbolumo/profile.dat": the folder and the file in it.
    const std::string profile = Profile::GetFilePath();
    const std::size_t first = profile.find('/');
    const std::size_t last = profile.rfind('/');
    data.folder = profile.substr(first + 1, last - first - 1);
    data.file = profile.substr(last + 1);
    return data;
}

InstanceWait WaitForInstanceLock(platform::win32::InstanceLock& instance, int seconds)
{
    const auto begin = std::chrono::steady_clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    bool said = false;
    for (;;) {
        // A request to end this start ends the wait at once: nothing was made.
        if (platform::win32::TakeEndRequest())
            return InstanceWait::Ended;
        // Also makes FindWindowA look where the holder publishes its windows.
        const platform::win32::InstanceLock::Holder holder = instance.GetHolder();
        if (!holder.unseenDriver.empty()) {
            // Raising its window would show nothing: the player is told
            // which process holds the game, and how it runs.
            std::fprintf(stderr,
                         "%s runs already (process %ld) on the video driver \"%s\", which shows its window to "
                         "nobody: this start cannot raise it, and ends (end that process to play here)\n",
                         kWindowTitle, holder.process, holder.unseenDriver.c_str());
            return InstanceWait::Unseen;
        }
        if (HWND running = FindWindowA(kWindowClass, kWindowTitle)) {
            SetForegroundWindow(running);
            return InstanceWait::Raised;
        }
        if (instance.TryAgain() || instance.GetState() != platform::win32::InstanceLock::State::Taken)
            return InstanceWait::Held;
        const auto now = std::chrono::steady_clock::now();
        if (holder.unpublished) {
            // Its window is up, or about to be, but nowhere to be found: the
            // game runs, and no wait would change that.
            std::fprintf(stderr,
                         "%s runs already (process %ld), but its window could not be published (%s): this start "
                         "cannot raise it, and ends\n",
                         kWindowTitle, holder.process, holder.unpublishedWhy.c_str());
            return InstanceWait::Unpublished;
        }
        if (!said) {
            if (holder.stopped || now >= begin + std::chrono::seconds(kInstanceQuietSeconds)) {
                said = true;
                const std::string who = holder.process == 0 ? std::string()
                                                            : " (process " + std::to_string(holder.process) +
                                                                  (holder.stopped ? ", stopped" : "") + ")";
                std::fprintf(stderr, "%s is starting already%s: this start waits up to %d s for its window\n",
                             kWindowTitle, who.c_str(), seconds);
                std::fflush(stderr);
            }
        }
        if (now >= end) {
            std::fprintf(stderr,
                         "%s is starting already, and its window has not come in %d s: this start ends\n",
                         kWindowTitle, seconds);
            return InstanceWait::TimedOut;
        }
        // The other start publishes its window a moment after it has made it.
        Sleep(20);
    }
}

// The digits of a whole positive number no greater than `most`, from the
// value of `variable`: false with the line that says why otherwise.
bool ParseWholePositive(const char* variable, const std::string& value, unsigned long long most, const char* unit,
                        unsigned long long& parsed, std::string& error)
{
    const std::string quoted = std::string(variable) + "=\"" + value + "\"";
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
        error = quoted + " is not a whole positive number of " + unit;
        return false;
    }
    // Whole digits only: no sign, no spaces, no exponent, nothing after them.
    errno = 0;
    parsed = std::strtoull(value.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed > most) {
        error = quoted + " is more " + unit + " than a run can count";
        return false;
    }
    if (parsed == 0) {
        error = quoted + " is not a whole positive number of " + unit;
        return false;
    }
    return true;
}

TibboLumoApplication::Parameters StartParameters(const std::string& commandLine)
{
    TibboLumoApplication::Parameters parameters;
    parameters.caption = kWindowTitle;
    parameters.commandLine = commandLine;
    parameters.applicationName = kApplicationName;
    parameters.icon = nullptr; // the program has no icon resource here
    parameters.width = 512;
    parameters.height = 384;
    parameters.windowed = true; // a sizeable frame with a maximise box
    return parameters;
}

} // namespace

bool ParseFrameLimit(const char* text, long& frames, std::string& error, const char* variable)
{
    frames = 0;
    error.clear();
    if (!text)
        return true;
    unsigned long long parsed = 0;
    if (!ParseWholePositive(variable, text, static_cast<unsigned long long>(LONG_MAX), "frames", parsed,
                            error))
        return false;
    frames = static_cast<long>(parsed);
    return true;
}

bool ParseStartWait(const char* text, int& seconds, std::string& error)
{
    seconds = platform::win32::kStartWaitSeconds;
    error.clear();
    if (!text)
        return true;
    unsigned long long parsed = 0;
    if (!ParseWholePositive(platform::win32::kStartWaitVariable, text, 24 * 60 * 60, "seconds", parsed, error))
        return false;
    seconds = static_cast<int>(parsed);
    return true;
}

bool ParseInstanceWait(const char* text, int& seconds, std::string& error)
{
    seconds = kInstanceWaitSeconds;
    error.clear();
    if (!text)
        return true;
    unsigned long long parsed = 0;
    if (!ParseWholePositive(kInstanceWaitVariable, text, 24 * 60 * 60, "seconds", parsed, error))
        return false;
    seconds = static_cast<int>(parsed);
    return true;
}

void PrepareWindow(TibboLumoApplication& application)
{
    const game::GameDefinition& definition = *application.GetDefinition();
    const WindowSize size = DesktopWindowSize(static_cast<std::int32_t>(definition.GetWindowWidth()),
                                              static_cast<std::int32_t>(definition.GetWindowHeight()));
    vexo::Window& window = application.GetWindowCreator().GetWindow();
    // The screens are laid out for this size: a client area of another shape
    // (fullscreen on a wide or a 5:4 desktop) shows them at this shape, with
    // black bars, never stretched.
    window.SetPictureShape(size.width, size.height);
    window.SetClientSize(size.width, size.height);
    // A mode the player chose for this start (the command line, the video
    // settings, the settings dialog) is the profile's from now on.
    Profile& profile = Profile::Instance();
    if (const std::optional<bool> chosen = application.get_chosen_fullscreen())
        profile.fullscreen = *chosen ? 1 : 0;
    if (profile.fullscreen != 0)
        window.ToggleFullscreen();
    else
        window.Center();
}

std::string FailureText(const vexo::Gluck& error)
{
    std::string text = "In: " + error.place + "\n" + "Description: " + error.description + "\n";
    if (const auto* badResource = dynamic_cast<const vexo::GluckBadResource*>(&error))
        text += "Resource: " + badResource->resource.str() + "\n";
    return text;
}

void ReportFailure(const std::string& text, const std::string& caption, const std::string& commandLine,
                   int exitCode)
{
    // Set before the text goes out, so that whoever reads it may end the box.
    const platform::win32::ExitOnTermination exitOnTermination(exitCode);
    platform::win32::EndWithFailure(exitCode);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (commandLine == kStarterCommandLine)
        return;
    // Asked to end before the failure (SIGTERM while it started): no box
    // waits for an answer that the request has given already.
    if (platform::win32::EndRequested())
        return;
    if (IsScriptedRun()) {
        // Nobody would answer the box: its caption and text go out instead.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

namespace {

// The damaged files of the data package that the run found, one line each
// (ResourceLayout::DamageLine), at most kMaxDamageLines of them: whatever
// error a damaged package gave, reinstalling is what mends it.
constexpr std::size_t kMaxDamageLines = 8;

std::string DamageText()
{
    const std::vector<std::string> files = ResourceLayout::GetDamagedFiles();
    std::string text;
    for (std::size_t i = 0; i < files.size() && i < kMaxDamageLines; ++i)
        text += ResourceLayout::DamageLine(ResourceLayout::kPackageName, files[i]) + "\n";
    if (files.size() > kMaxDamageLines)
        text += "and " + std::to_string(files.size() - kMaxDamageLines) + " more damaged files\n";
    return text;
}

} // namespace

int ReportEngineError(const vexo::Gluck& error, const std::string& commandLine)
{
    // Over a package that did not read, every resource is missing: the
    // package is the file at fault, named first, then what it stopped.
    std::string path, reason;
    if (ResourceLayout::GetPackageFault(path, reason)) {
        const vexo::GluckBadResource package("ResourceLayout::CreateRootProvider", reason,
                                             vexo::filesystem::String(path));
        ReportFailure(FailureText(package) + FailureText(error), "catch(const GluckBadResource &gluck)", commandLine,
                      1);
        return 1;
    }
    if (dynamic_cast<const vexo::GluckBadResource*>(&error)) {
        ReportFailure(FailureText(error) + DamageText(), "catch(const GluckBadResource &gluck)", commandLine, 1);
        return 1;
    }
    ReportFailure(FailureText(error) + DamageText(), "catch(const Gluck &gluck)", commandLine, 2);
    return 2;
}

int ReportOtherError(const std::exception& error, const std::string& commandLine)
{
    const std::string description = std::string("Description: ") + error.what() + "\n";
    // As for an engine error: a package that did not read is the file at
    // fault, whatever it stopped.
    std::string path, reason;
    if (ResourceLayout::GetPackageFault(path, reason)) {
        const vexo::GluckBadResource package("ResourceLayout::CreateRootProvider", reason,
                                             vexo::filesystem::String(path));
        ReportFailure(FailureText(package) + description, "catch(const GluckBadResource &gluck)", commandLine, 1);
        return 1;
    }
    ReportFailure(description + DamageText(), "catch(const std::exception &error)", commandLine, 2);
    return 2;
}

int RunReported(const std::function<int()>& run, const std::function<void()>& released,
                const std::string& commandLine)
{
    try {
        return run();
    } catch (const vexo::Gluck& error) {
        released();
        return ReportEngineError(error, commandLine);
    } catch (const std::bad_alloc&) {
        // No box, which would need memory too.
        released();
        std::fprintf(stderr, "not enough memory to %s\n", platform::dump::CurrentMemoryTask());
        return kNoMemoryExitCode;
    } catch (const std::exception& error) {
        released();
        return ReportOtherError(error, commandLine);
    }
}

int RunGame(const std::string& commandLine)
{
    // A start refused for its frame limit has taken nothing, not even the
    // instance lock.
    long frameLimit = 0;
    std::string frameLimitError;
    if (!ParseFrameLimit(std::getenv(kFrameLimitVariable), frameLimit, frameLimitError)) {
        std::fprintf(stderr, "%s\n", frameLimitError.c_str());
        return kFrameLimitExitCode;
    }
    long stallFrames = 0;
    if (!ParseFrameLimit(std::getenv(kStallVariable), stallFrames, frameLimitError, kStallVariable)) {
        std::fprintf(stderr, "%s\n", frameLimitError.c_str());
        return kFrameLimitExitCode;
    }
    int instanceWait = kInstanceWaitSeconds;
    std::string instanceWaitError;
    if (!ParseInstanceWait(std::getenv(kInstanceWaitVariable), instanceWait, instanceWaitError)) {
        std::fprintf(stderr, "%s\n", instanceWaitError.c_str());
        return kFrameLimitExitCode;
    }
    int startWait = platform::win32::kStartWaitSeconds;
    if (!ParseStartWait(std::getenv(platform::win32::kStartWaitVariable), startWait, instanceWaitError)) {
        std::fprintf(stderr, "%s\n", instanceWaitError.c_str());
        return kFrameLimitExitCode;
    }
    // A start held inside a library (a FIFO for the time zone's or a
    // configuration file, a stopped session bus) ends by itself, saying where.
    platform::win32::WatchStart(startWait);
    // Memory that runs out ends the game with a line of its own, wherever it
    // runs out: in the game's own code (std::bad_alloc, caught below or on
    // another thread) or in a library that does not check its allocations.
    platform::dump::WatchMemoryFaults(kNoMemoryExitCode);
    // Before anything else, in one step: of two starts at the same moment,
    // one goes on, the other raises its window.
    platform::win32::InstanceLock instance(kInstanceLockName, GuardedProfile());
    if (instance.GetState() == platform::win32::InstanceLock::State::Unusable) {
        std::fprintf(stderr, "%s has no instance lock: %s: a second start will not be caught\n", kWindowTitle,
                     instance.GetWhyUnusable().c_str());
        // The data lies in no folder of the user's own (another user's, run
        // as root on a player's data): another start may play on it, and
        // this one's saves would overwrite that one's.
        if (instance.LiesWithTheData())
            Profile::RefuseSaves("cannot be locked against another start of the game");
    }
    if (instance.GetState() == platform::win32::InstanceLock::State::Taken) {
        // Bounded on its own: the start's watch does not count it.
        const auto instanceWaitResult = [&] {
            const platform::win32::StartWaitUncounted uncounted;
            return WaitForInstanceLock(instance, instanceWait);
        }();
        switch (instanceWaitResult) {
        case InstanceWait::Raised:
        case InstanceWait::Unpublished:
        case InstanceWait::Unseen:
        case InstanceWait::Ended:
            return 0;
        case InstanceWait::TimedOut:
            return kInstanceWaitExitCode;
        case InstanceWait::Held:
            if (instance.GetState() == platform::win32::InstanceLock::State::Unusable)
                std::fprintf(stderr, "%s has no instance lock: %s: a second start will not be caught\n",
                             kWindowTitle, instance.GetWhyUnusable().c_str());
            break;
        }
    }
    if (HWND running = FindWindowA(kWindowClass, kWindowTitle)) {
        SetForegroundWindow(running);
        return 0;
    }
    if (GetSystemMetrics(SM_CMONITORS) == 0) {
        // Named but not reached (a driver that does not start, an X server
        // that refuses): what failed; else the start without a desktop.
        const std::string failure = platform::win32::DisplayFailureText();
        std::fprintf(stderr, "%s\n", failure.empty() ? kNoDisplayText : ("no display: " + failure).c_str());
        return kNoDisplayExitCode;
    }
    // The game is over when an error reaches here (its window went with the
    // application): a start while the box is up runs.
    return RunReported(
        [&] {
            EnvironmentImpl::SetInstance(new TibboLumoEnvironment());
            auto application = std::make_unique<TibboLumoApplication>(StartParameters(commandLine));
            application->Initialize();
            PrepareWindow(*application);
            {
                std::unique_ptr<FrameLimit> limit;
                if (frameLimit > 0)
                    limit = std::make_unique<FrameLimit>(*application, frameLimit);
                std::unique_ptr<MainLoopStall> stall;
                if (stallFrames > 0)
                    stall = std::make_unique<MainLoopStall>(stallFrames);
                std::unique_ptr<ShownScreenLog> screenLog;
                if (const char* path = std::getenv(kScreenLogVariable); path && *path)
                    screenLog = std::make_unique<ShownScreenLog>(*application, path);
                application->Run();
            }
            for (const char* file : kLaunchedAfterExit)
                ShellExecuteA(nullptr, "open", vexo::filesystem::String(file).c_str(), nullptr, nullptr,
                              SW_SHOWNORMAL);
            application.reset();
            // The profile's save at the end failed (said on stderr then).
            return TibboLumoApplication::ExitSaveFailed() ? kSaveFailedExitCode : 0;
        },
        [&] { instance.Release(); }, commandLine);
}

} // namespace game_entry
