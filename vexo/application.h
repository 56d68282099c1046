#pragma once
// The windowed application: the root of every application object. It owns
// the main window, installs the crash-dump handler, turns window messages
// into input events and runs the main loop. The engine services are its
// virtual bases and come up before its constructor body runs.
#include <memory>
#include <string>

#include "platform/win32/user.h"
#include "vexo/animate/soul.h"
#include "vexo/creator.h"
#include "vexo/input/hard/windows/devices.h"
#include "vexo/singleton.h"
#include "vexo/window.h"
#include "vexo/yacsi/signal.h"

namespace vexo {

class ApplicationWindowedBase {
public:
    virtual ~ApplicationWindowedBase() = default;

protected:
    yacsi::Signal<> m_signal;
};

// A process-wide object made after the first rendered frame.
class PerformanceMetrics : public Singleton<PerformanceMetrics> {
public:
    PerformanceMetrics();
    ~PerformanceMetrics() override;
    static bool Exists();
};

class ApplicationWindowed : public ApplicationWindowedBase,
                            public virtual Creator,
                            public virtual animate::Soul::Creator,
                            public virtual input::hard::windows::Creator {
public:
    struct Parameters {
        std::string caption;         // window title; names the crash-dump folder
        std::string commandLine;
        std::string applicationName; // appended to %local_appdata%
        HICON icon = nullptr;
        int width = 512;             // requested client size
        int height = 384;
        bool windowed = true;
    };

    explicit ApplicationWindowed(Parameters parameters);
    ~ApplicationWindowed() override;

    // Start-up work before the loop; nothing here.
    virtual void Initialize();
    // One frame of work; false asks the application to close. Runs the
    // per-frame pump and answers true; derived classes call it last.
    virtual bool Update(float dt);
    // Draws one frame; nothing here.
    virtual void Render();

    // Shows the window and runs the main loop until the window is closed.
    void Run();

    // The application's own window-procedure hook, the first of the list.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WindowCreator& GetWindowCreator() { return *m_windowCreator; }
    const Parameters& GetParameters() const { return m_parameters; }
    bool UsesSystemCursor() const { return m_systemCursor; }

private:
    Parameters m_parameters;
    std::unique_ptr<WindowCreator> m_windowCreator;
    bool m_systemCursor = false;
    bool m_closing = false;
};

} // namespace vexo
