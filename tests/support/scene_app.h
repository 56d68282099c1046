#pragma once
// The engine's scene application for its tests: resources from one folder
// (then plain files, where the video-settings file lies), only injected
// input, no message box that waits, the window's messages dispatched on
// request.
#include <memory>
#include <string>

#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/scene_painter.h"
#include "vexo/lib3d/application.h"
#include "vexo/resource/provider.h"

namespace scene_app {

inline std::unique_ptr<vexo::resource::ResourceProvider> FolderThenFiles(const std::string& folder)
{
    return vexo::resource::PriorityProvider::Create(scene_painter::FolderResources(folder),
                                                    vexo::resource::ProviderFile::Create());
}

inline vexo::ApplicationWindowed::Parameters Parameters(const std::string& commandLine, int width = 800,
                                                        int height = 600)
{
    vexo::ApplicationWindowed::Parameters parameters;
    parameters.caption = "Scene Test";
    parameters.commandLine = commandLine;
    parameters.applicationName = "tests";
    parameters.width = width;
    parameters.height = height;
    return parameters;
}

class SceneApp : public vexo::lib3d::Application {
public:
    SceneApp(const std::string& folder, const std::string& commandLine = "-nofullscreen", int width = 800,
             int height = 600)
        : vexo::resource::Manager::Creator([folder] { return FolderThenFiles(folder); }),
          Application(scene_app::Parameters(commandLine, width, height))
    {
        platform::win32_test::SetRealInputEnabled(false);
        platform::win32_test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
    }

    HWND Handle() { return GetWindowCreator().GetHandle(); }

    // Dispatches every waiting message of the window (as the main loop does).
    void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
};

} // namespace scene_app
