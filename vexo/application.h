#pragma once
// The windowed application: the root of every application object. It owns
// the main window, installs the crash-dump handler, turns window messages
// into input events and runs the main loop. The engine services are its
// virtual bases and come up before its constructor body runs.
//
// The service chain. Virtual bases are built once, by the most derived
// class, depth first and left to right, and destroyed in the reverse order,
// so the order of the base lists below is the start-up order. A bare
// ApplicationWindowed starts: logging, path macros, the resource manager,
// the background loader, the per-frame lists, the dictionary holder, the XML
// service (CoreCreator); the rendering hardware list and the Direct3D 9 set;
// the input hardware list, the event-bus list, keyboard and mouse; then the
// sound hardware list, the sound manager, the silent and the DirectSound
// back ends.
//
// The game's application, the most derived class of the program, starts the
// whole chain in this order (services marked "later" take their slot when
// they are written):
//    1. the sound hardware list (the game's application lists it first)
//    2-8. CoreCreator: logging, path macros, resource manager, background
//       loader, per-frame lists, dictionary holder, XML service
//    9. the sound manager
//   10. the rendering hardware list, the Direct3D 9 set
//   11. the input hardware list, the event-bus list, keyboard and mouse
//   12. the silent and the DirectSound sound back ends
//   13. the node types (vexo::lib3d::Creator's node::Creator<T> bases)
//   14. the renderer factory (vexo::lib3d::hard::Creator)
//   15. the text library (vexo::lib3d::QuilletCreator)
//   16. the animation loaders (vexo::animation::Creator)
//   17. the scene service (vexo::lib3d::Creator)
//   18. the engine settings (later)
//   19. the sound animation action (vexo::noise::animation::Creator: the
//       "PlaySound" kind of animation actions)
// The particle service (mp::Creator: the "MPEmitter" node type and the
// particle renderer kind) joins after the scene service; see vexo/mp/creator.h.
#include <memory>
#include <string>

#include "platform/win32/user.h"
#include "vexo/core_creator.h"
#include "vexo/creator.h"
#include "vexo/input/hard/windows/devices.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/noise/hard/directx8/creator.h"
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
                            public virtual CoreCreator,
                            public virtual lib3d::hard::directx8::Creator,
                            public virtual input::hard::windows::Creator,
                            public virtual noise::hard::directx8::Creator {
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
    // Each update gets the frame time as measured, unclamped; a frame over
    // which the process was stopped and continued (SIGSTOP, a debugger; see
    // platform::win32::WatchProcessStops) counts as long as the one before.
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
