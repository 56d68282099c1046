// flowprobe GAME_FILE FRAMES [STEP...]
//
// Runs a game file in a framework application (640 x 480 window,
// "-nofullscreen", only injected input; resources from the game file's
// folder alone) with the back ends "ProbeScreen" and "ProbeLoading", for
// FRAMES frames of 0.0625 s (messages, update, render), and prints one line
// per event: "N SUBJECT EVENT", N the frame (0: start-up), SUBJECT the
// screen's "Name" property or the window's name; after each render
// "N frame presented" or "N frame not-presented".
//
// Steps: N:exit:E, N:push:E, N:open:W, N:close:W act in frame N's back-end
// update (after the frame's update when no back end updated); N:tap:X,Y
// presses at client pixel (X, Y) before frame N's messages and releases
// before frame N+1's; N:shot:FILE writes frame N as presented, binary PPM.
// Errors: "place: description" on stderr, status 1; bad arguments: usage, 2.
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/game_application.h"
#include "game/src/game_definition.h"
#include "game/src/private/xml_file.h"
#include "game/src/properties.h"
#include "game/src/root.h"
#include "game/src/screen_backend.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/windows/window_base.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/probe_support.h"
#include "tests/support/scene_painter.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"

namespace {

namespace hooks = platform::win32_test;

// The application's parameters and ShowAtClientSize both use this size, so a tap's X and Y count
// in a 640 x 480 client area.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// One sixteenth is exact in binary floating point, so adding up frame times brings in no rounding:
// 16 frames make exactly one second.
constexpr float kFrameTime = 0.0625f;

// Run sets this before anything can print. It is 0 through Initialize and then counts from 1, and
// Print and RunSteps both read it.
int g_frame = 0;

void Print(const std::string& subject, const std::string& event)
{
    std::printf("%d %s %s\n", g_frame, subject.c_str(), event.c_str());
}

struct Step {
    std::string action;
    std::string argument;
};

// Steps by frame, in command-line order; a step runs once.
std::map<int, std::vector<Step>> g_steps;
// Cleared at the start of each frame and set by the first RunSteps call that finds steps for the
// frame, so later calls in the same frame do nothing.
bool g_stepsRan = false;

class ProbeWindow : public game::windows::WindowBase {
public:
    explicit ProbeWindow(const std::string& name) : WindowBase(vexo::Atom(name)) {}
    // Connects a printing handler to each button among the window's controls; controls of other
    // kinds are passed over. The handler copies the button's name but reaches the window through a
    // plain `this`, so it must not be called after the window is gone.
    void OnOpen() override
    {
        Print(GetName().GetName(), "OnOpen");
        if (game::controls::ControlCollection* controls = GetControlCollection()) {
            controls->ForEach([this](const std::shared_ptr<game::controls::Control>& control) {
                if (auto button = std::dynamic_pointer_cast<game::controls::Button>(control)) {
                    const std::string name = button->GetName().GetName();
                    button->clickSignal.Connect([this, name](game::controls::Control*, game::input::TouchEvent*) {
                        Print(GetName().GetName(), "click " + name);
                    });
                }
            });
        }
    }
    void OnAppear() override { Print(GetName().GetName(), "OnAppear"); }
    void OnClose() override { Print(GetName().GetName(), "OnClose"); }
};

// Gives "?" when there is no site, no properties or no "Name" property, so a printed line still
// has a subject.
std::string NameOf(game::ScreenBackendSite* site)
{
    if (site && site->GetProperties()) {
        game::Properties& properties = *site->GetProperties();
        if (properties.Has(vexo::Atom("Name")))
            return vexo::converter::WideToUtf8(properties.GetValue(vexo::Atom("Name")));
    }
    return "?";
}

// Declared ahead because ProbeScreen::Update calls it, while its body needs ProbeApp and g_app,
// which are defined further down.
void RunSteps(game::ScreenBackendSite* site);

class ProbeScreen : public game::ScreenBackend {
public:
    ~ProbeScreen() override { Print(m_name, "deleted"); }

    void Update(float) override
    {
        // Printed before the steps run, so that whatever they set off appears after this frame's
        // "Update" line.
        Print(m_name, "Update");
        RunSteps(GetSite());
    }
    void OnActivate() override
    {
        // The name is stored before the first line that uses it. The later callbacks and the
        // destructor print the stored copy and need no site; a back end deleted without being
        // activated prints "?".
        m_name = NameOf(GetSite());
        Print(m_name, "OnActivate");
        if (game::controls::ControlCollection* controls = GetSite()->GetControls()) {
            controls->ForEach([this](const std::shared_ptr<game::controls::Control>& control) {
                if (auto button = std::dynamic_pointer_cast<game::controls::Button>(control)) {
                    const std::string name = button->GetName().GetName();
                    button->clickSignal.Connect([this, name](game::controls::Control*, game::input::TouchEvent*) {
                        Print(m_name, "click " + name);
                    });
                }
            });
        }
    }
    void OnStart() override { Print(m_name, "OnStart"); }
    void OnPause() override { Print(m_name, "OnPause"); }
    void OnResume() override { Print(m_name, "OnResume"); }
    void OnDeactivate() override { Print(m_name, "OnDeactivate"); }

private:
    std::string m_name = "?";
};

class ProbeLoading : public game::LoadingScreenBackend {
public:
    ~ProbeLoading() override { Print(m_name, "deleted"); }

    void OnActivate() override
    {
        m_name = NameOf(GetSite());
        Print(m_name, "OnActivate");
    }
    void OnLoadingFinished() override { Print(m_name, "OnLoadingFinished"); }
    void SetProgress(float percent) override
    {
        char text[48];
        // %g drops trailing zeros: 50 prints as "SetProgress 50" and 12.5 as "SetProgress 12.5".
        std::snprintf(text, sizeof text, "SetProgress %g", percent);
        Print(m_name, text);
    }

private:
    std::string m_name = "?";
};

class ProbeApp : public game::GameApplication {
public:
    // The resource manager's creator is a virtual base, so this most derived class has to
    // initialise it, and that happens before GameApplication is constructed. The lambda holds its
    // own copy of the folder, so it does not depend on the argument's lifetime.
    ProbeApp(const std::string& folder, std::string gameFile)
        : vexo::resource::Manager::Creator([folder] { return scene_painter::FolderResources(folder); }),
          GameApplication(MakeParameters()),
          m_gameFile(std::move(gameFile))
    {}

    HWND Handle() { return GetWindowCreator().GetHandle(); }

    // The frame to write when it is presented.
    test_support::FrameShot shot;

protected:
    // Both back ends are registered before the game file is parsed, so their names are already
    // known to the factory while the definition is read. A file that fails to load is turned into
    // an exception.
    void DoInitialize(game::GameDefinition& definition) override
    {
        definition.GetBackendFactory().RegisterBackend<ProbeScreen>("ProbeScreen");
        definition.GetBackendFactory().RegisterBackend<ProbeLoading>("ProbeLoading");
        const vexo::filesystem::String path(m_gameFile);
        if (!game::detail::ParseFile(path, definition, "Game"))
            throw vexo::GluckBadResource("flowprobe", "Game file does not load", path);
    }

    void PresentFrame(vexo::lib3d::hard::Hardware& hardware) override
    {
        // The shot gets the hardware before the base class presents the frame. Run sets the shot's
        // path and clears `presented` before DrawFrame, then reads `presented` and `error` after
        // it.
        shot.Presenting(hardware);
        GameApplication::PresentFrame(hardware);
    }

private:
    static Parameters MakeParameters()
    {
        Parameters parameters;
        parameters.caption = "flowprobe";
        parameters.commandLine = "-nofullscreen";
        parameters.applicationName = "flowprobe";
        parameters.width = kWidth;
        parameters.height = kHeight;
        return parameters;
    }

    std::string m_gameFile;
};

// Points at Run's local application. RunSteps uses it without a check, so it has to be set before
// any frame is updated.
ProbeApp* g_app = nullptr;
// The probe windows opened, by name.
std::map<std::string, std::weak_ptr<ProbeWindow>> g_windows;
// Taps pressed in the previous frame, released before this one's messages.
std::vector<std::pair<int, int>> g_held;

// Carries out the current frame's exit, push, open and close steps in command-line order. It is
// called from ProbeScreen::Update with a site and from Run with none; without a site "open" does
// nothing, as it needs one to show the window. Tap and shot steps are ignored here because Run
// handles them before the messages.
void RunSteps(game::ScreenBackendSite* site)
{
    auto found = g_steps.find(g_frame);
    if (found == g_steps.end() || g_stepsRan)
        return;
    // Set before the steps act, so a call that comes back here while they run does not repeat
    // them.
    g_stepsRan = true;
    game::services::ScreenSwitcher& switcher = g_app->GetRoot()->GetSwitcher();
    for (const Step& step : found->second) {
        if (step.action == "exit")
            switcher.Exit(step.argument);
        else if (step.action == "push")
            switcher.ExitAndPush(step.argument);
        else if (step.action == "open" && site) {
            auto window = std::make_shared<ProbeWindow>(step.argument);
            // The weak pointer does not keep the window alive. Opening a second window under the
            // same name replaces the entry, so "close" then acts on the newer one.
            g_windows[step.argument] = window;
            site->ShowWindow(window, true);
        } else if (step.action == "close") {
            // A name that was not opened gives an empty entry and a window already destroyed gives
            // a null lock; in both cases the step does nothing.
            if (auto window = g_windows[step.argument].lock())
                window->Close();
        }
    }
}

// Splits at the first two colons only, so the argument may contain more of them. "3:tap:100,200"
// has colons at 1 and 5, giving frame 3, action "tap" and argument "100,200".
bool ParseStep(const std::string& text)
{
    const std::size_t first = text.find(':');
    // When the first colon is absent the search is skipped, since npos + 1 would wrap to 0.
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    int frame = 0;
    if (!vexo::converter::ParseInt(text.substr(0, first), frame) || frame < 0)
        return false;
    Step step{text.substr(first + 1, second - first - 1), text.substr(second + 1)};
    static const char* const kActions[] = {"exit", "push", "open", "close", "tap", "shot"};
    bool known = false;
    for (const char* action : kActions)
        known = known || step.action == action;
    if (!known)
        return false;
    g_steps[frame].push_back(step);
    return true;
}

int Run(const std::string& gameFile, int frames)
{
    // "data/game.xml" gives folder "data" and name "game.xml"; a bare "game.xml" gives folder "."
    // and keeps its name.
    const std::size_t slash = gameFile.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : gameFile.substr(0, slash);
    const std::string name = slash == std::string::npos ? gameFile : gameFile.substr(slash + 1);
    test_support::UseInjectedInputOnly();
    ProbeApp app(folder, name);
    g_app = &app;
    test_support::ShowAtClientSize(app.Handle(), kWidth, kHeight);
    g_frame = 0;
    app.Initialize();
    for (g_frame = 1; g_frame <= frames; ++g_frame) {
        g_stepsRan = false;
        // Last frame's taps are released, at the pixel where they were pressed, before this
        // frame's new presses. A tap in the final frame is pressed but not released, so a run that
        // needs the release must last at least one frame longer.
        for (const auto& [x, y] : g_held) {
            hooks::InjectMouseMove(app.Handle(), x, y);
            hooks::InjectMouseButton(app.Handle(), 0, false);
        }
        g_held.clear();
        // Starts empty each frame, so a path from an earlier shot step does not carry over. With
        // several shot steps in one frame, the last one wins.
        std::string shot;
        for (const Step& step : g_steps[g_frame]) {
            int x = 0;
            int y = 0;
            if (step.action == "tap" && std::sscanf(step.argument.c_str(), "%d,%d", &x, &y) == 2) {
                hooks::InjectMouseMove(app.Handle(), x, y);
                hooks::InjectMouseButton(app.Handle(), 0, true);
                g_held.emplace_back(x, y);
            } else if (step.action == "shot") {
                shot = step.argument;
            }
        }
        // Dispatched after the injections, so this frame's update already sees its own taps.
        test_support::DispatchMessages();
        const bool running = app.Update(kFrameTime);
        // Runs the steps only if no ProbeScreen did so during the update; otherwise g_stepsRan
        // makes this call return at once.
        RunSteps(nullptr);
        app.shot.path = shot;
        app.shot.presented = false;
        app.DrawFrame();
        std::printf("%d frame %s\n", g_frame, app.shot.presented ? "presented" : "not-presented");
        if (!app.shot.error.empty())
            throw vexo::Gluck("flowprobe", app.shot.error);
        // Checked only here, so the frame in which the application stops is still drawn and gets
        // its line.
        if (!running)
            break;
    }
    // The application's shutdown counts as part of the last frame.
    g_frame = frames;
    // Cleared while the application still exists; it is destroyed as Run returns, and back ends
    // deleted then print with the frame number set above.
    g_app = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 0;
    // Zero frames is accepted: the game starts up and shuts down without an update.
    if (argc < 3 || !vexo::converter::ParseInt(argv[2], frames) || frames < 0) {
        std::fprintf(stderr, "usage: flowprobe GAME_FILE FRAMES [STEP...]\n");
        return 2;
    }
    // Every step is parsed before the game starts, so a malformed one ends with the usage text and
    // status 2 and no application is created.
    for (int i = 3; i < argc; ++i) {
        if (!ParseStep(argv[i])) {
            std::fprintf(stderr, "usage: flowprobe GAME_FILE FRAMES [STEP...]\n");
            return 2;
        }
    }
    try {
        return Run(argv[1], frames);
    } catch (...) {
        // Receives only the place, not the exception, so it has to be called inside the handler,
        // where the exception is still current.
        return test_support::ReportFailure("flowprobe");
    }
}
