// The game's entry point: for now it opens the engine's window and runs the
// main loop until the window is closed.
//
// VEXO_QUIT_AFTER_FRAMES=N makes the program close itself after N frames
// (through the same road as a close request), for scripted runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexo/application.h"
#include "vexo/gluck.h"

namespace {

class StarterApplication : public vexo::ApplicationWindowed {
public:
    explicit StarterApplication(Parameters parameters) : ApplicationWindowed(std::move(parameters))
    {
        if (const char* limit = std::getenv("VEXO_QUIT_AFTER_FRAMES"))
            m_frameLimit = std::strtol(limit, nullptr, 10);
    }

    bool Update(float dt) override
    {
        if (m_frameLimit > 0 && ++m_frames >= m_frameLimit)
            return false;
        return ApplicationWindowed::Update(dt);
    }

private:
    long m_frameLimit = 0;
    long m_frames = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    try {
        vexo::ApplicationWindowed::Parameters parameters;
        parameters.caption = "TibboLumo";
        parameters.commandLine = commandLine;
        parameters.applicationName = "tibbolumo";
        parameters.width = 512;
        parameters.height = 384;
        parameters.windowed = true;
        StarterApplication application(parameters);
        vexo::Window& window = application.GetWindowCreator().GetWindow();
        window.SetClientSize(parameters.width, parameters.height);
        window.Center();
        application.Initialize();
        application.Run();
    } catch (const vexo::GluckBadResource& gluck) {
        std::fprintf(stderr, "In: %s\nDescription: %s\nResource: %s\n", gluck.place.c_str(),
                     gluck.description.c_str(), gluck.resource.c_str());
        return 1;
    } catch (const vexo::Gluck& gluck) {
        std::fprintf(stderr, "In: %s\nDescription: %s\n", gluck.place.c_str(), gluck.description.c_str());
        return 2;
    }
    return 0;
}
