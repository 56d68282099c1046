#pragma once
// The game's application as the tests, probes and benchmarks run it: the
// TibboLumoApplication over the resources its user gives (the build's data
// package behind the game's layout, test_support::GameResources, or files
// of its own in front of it), in a window of the given client size, its
// screen flow started on the entry its user names (the game screen, "Game",
// unless told otherwise; "" keeps the flow's own start). A frame shot sees
// every frame as it is presented.
//
// A class derived from it initialises the virtual bases vexo::logs::Creator
// and vexo::resource::Manager::Creator again, as the most derived class does.
#include <string>
#include <utility>

#include "game/src/game_definition.h"
#include "platform/d3d9/test_hooks.h"
#include "sources/Game/TibboLumoApplication.h"
#include "tests/support/probe_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/resource/manager.h"

namespace test_support {

class GameApp : public TibboLumoApplication {
public:
    // `name` is the window's caption and the logs' name; the profile is kept
    // in the user's data folder under `applicationName`.
    GameApp(const std::string& name, const std::string& applicationName, int width, int height,
            const vexo::resource::Manager::Factory& resources, std::string startEntry = "Game")
        : vexo::logs::Creator(name),
          vexo::resource::Manager::Creator(resources),
          TibboLumoApplication(Window(name, applicationName, width, height), resources),
          m_startEntry(std::move(startEntry))
    {}

    HWND Handle() { return GetWindowCreator().GetHandle(); }

    // The frame walked as for drawing, with the device's drawing and
    // presenting skipped: the scene does all of a drawn frame's work (the
    // walk, the batches, the resources it touches) while the filling, most of
    // a frame's time under a software renderer, is left out. For runs that
    // read the scene rather than the picture.
    void WalkFrame()
    {
        auto* hardware = dynamic_cast<vexo::lib3d::hard::directx8::Hardware*>(get_hardware());
        IDirect3DDevice9* device = hardware ? hardware->get_device() : nullptr;
        if (!device)
            return;
        platform::d3d9_test::SetDrawingSkipped(device, true);
        try {
            DrawFrame();
        } catch (...) {
            platform::d3d9_test::SetDrawingSkipped(device, false);
            throw;
        }
        platform::d3d9_test::SetDrawingSkipped(device, false);
    }

    // The picture of a frame to write once it is presented.
    FrameShot shot;

protected:
    void DoInitialize(game::GameDefinition& definition) override
    {
        TibboLumoApplication::DoInitialize(definition);
        // The root is built from the definition after this hook: its
        // switcher starts on the entry named here.
        if (!m_startEntry.empty() && definition.GetFlow()) {
            scenetest::NoProvider none;
            definition.GetFlow()->OnAttribute(none, "Start", m_startEntry);
        }
    }

    void PresentFrame(vexo::lib3d::hard::Hardware& hardware) override
    {
        shot.Presenting(hardware);
        TibboLumoApplication::PresentFrame(hardware);
    }

private:
    static Parameters Window(const std::string& name, const std::string& applicationName, int width, int height)
    {
        Parameters parameters;
        parameters.caption = name;
        parameters.commandLine = "";
        parameters.applicationName = applicationName;
        parameters.width = width;
        parameters.height = height;
        return parameters;
    }

    std::string m_startEntry;
};

} // namespace test_support
