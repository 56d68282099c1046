// The game's entry point: for now it runs the demo application
// (demo/demo_application.h) until the window is closed. The game itself
// arrives later.
//
// Failures that end the program are written to the standard error stream
// and shown in a message box: a missing or broken resource exits with 1,
// any other engine failure with 2.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/dialog_resources.h"
#include "platform/win32/user.h"
#include "sources/Game/demo/demo_application.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/video_settings.h"

namespace {

// The box waits for a person: not on a command line of "Starter" (a
// launcher's check) nor in scripted runs.
void ShowFailure(const std::string& text, const std::string& commandLine)
{
    std::fprintf(stderr, "%s", text.c_str());
    if (commandLine != "Starter" && !std::getenv("VEXO_QUIT_AFTER_FRAMES"))
        MessageBoxA(nullptr, text.c_str(), "TibboLumo", MB_OK | MB_ICONSTOP);
}

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    platform::win32::RegisterDialogResource(vexo::lib3d::kVideoSettingsDialogId, vexo::lib3d::VideoSettingsDialog());
    try {
        vexo::ApplicationWindowed::Parameters parameters;
        parameters.caption = "TibboLumo";
        parameters.commandLine = commandLine;
        parameters.applicationName = "tibbolumo";
        parameters.width = 800;
        parameters.height = 600;
        parameters.windowed = true;
        tibbolumo::DemoApplication application(parameters);
        vexo::Window& window = application.GetWindowCreator().GetWindow();
        window.SetClientSize(parameters.width, parameters.height);
        window.Center();
        application.Initialize();
        application.Run();
    } catch (const vexo::GluckBadResource& gluck) {
        ShowFailure("In: " + gluck.place + "\nDescription: " + gluck.description +
                        "\nResource: " + gluck.resource.str() + "\n",
                    commandLine);
        return 1;
    } catch (const vexo::Gluck& gluck) {
        ShowFailure("In: " + gluck.place + "\nDescription: " + gluck.description + "\n", commandLine);
        return 2;
    }
    return 0;
}
