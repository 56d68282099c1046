#pragma once
// What the programs that drive an application's window frame by frame share
// (the probes, the benchmarks, the tests of the running game): input only
// from the test hooks, the window shown at a client size, the waiting
// messages dispatched as the main loop dispatches them, frames written as
// pictures when they are presented, and a probe's errors reported.
#include <string>

#include "platform/win32/user.h"
#include "vexo/lib3d/hard/hardware.h"

namespace test_support {

// Only injected input reaches the windows (the real mouse and keyboard are
// ignored), and every message box is answered with `answer` at once.
void UseInjectedInputOnly(int answer = IDNO);

// Shows the window as the main loop shows it and sizes it to width x height
// client pixels, so that the mouse knows the client size before a frame.
void ShowAtClientSize(HWND window, int width, int height);

// Translates and dispatches every message waiting in the queue.
void DispatchMessages();

// A frame written as a binary PPM picture when it is next presented: an
// application calls Presenting from its PresentFrame, before presenting.
class FrameShot {
public:
    // The picture to write with the next presented frame ("" for none);
    // cleared once written.
    std::string path;
    // "cannot write PATH" once a picture could not be read back or written.
    std::string error;
    // Set by every presentation (the caller clears it before a frame).
    bool presented = false;

    void Presenting(vexo::lib3d::hard::Hardware& hardware);
};

// Called inside a catch handler: prints the exception being handled on
// stderr, an engine error as "place: description" (with " (resource)" for a
// resource that failed), any other as "TOOL: what", and answers the exit
// status 1.
int ReportFailure(const char* tool);

} // namespace test_support
