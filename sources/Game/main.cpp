// The program: the game's entry point (sources/Game/GameEntry.h) with the
// command line as the arguments joined by single spaces.
#include <string>

#include "platform/win32/dialog_resources.h"
#include "platform/win32/process_start.h"
#include "platform/win32/termination.h"
#include "sources/Game/GameEntry.h"
#include "vexo/lib3d/video_settings.h"

namespace {

// Run by the dynamic loader before the libraries start (some take a good part
// of a second on a busy machine) and before the program's static
// constructors: SIGTERM, SIGINT or SIGHUP while the game starts ends it as it
// ends a running game (saved, status 0), not by the signal's default action.
// A request that came before, while the program loaded, was held back by
// the program the player started (platform/launcher/launcher.h): it is let
// in now.
void CatchEndRequestsFirst(int, char**, char** environment)
{
    platform::win32::InstallEndWatch();
    platform::win32::LetHeldRequestsIn(environment);
}
__attribute__((section(".preinit_array"), used)) void (*catchEndRequestsFirst)(int, char**, char**) =
    &CatchEndRequestsFirst;

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file: closed standard streams would hand their
    // numbers to the first files, and stderr's messages to the display's
    // connection. A file-size limit fails a write instead of ending the game,
    // and a processor-time limit ends it the way SIGTERM does.
    platform::win32::OpenClosedStandardStreams();
    platform::win32::IgnoreFileSizeLimitSignal();
    platform::win32::CatchProcessorLimitSignal();
    // The game's diagnostics never stand between the player and the save:
    // a line to a pipe whose reader left, or that its reader does not read,
    // is dropped, never the end of the game or a wait for ever.
    platform::win32::IgnoreBrokenPipeSignal();
    platform::win32::KeepStandardStreamsFromWaiting();
    // Before any thread starts (each takes its signal mask over): a stop of
    // the process is not counted as time played.
    platform::win32::WatchProcessStops();
    // A small stack limit (ulimit -s 64) leaves the renderer no room on the
    // main thread: the game runs on a thread of a stack of its own then.
    platform::win32::GiveThreadsStackRoom();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    platform::win32::RegisterDialogResource(vexo::lib3d::kVideoSettingsDialogId, vexo::lib3d::VideoSettingsDialog());
    return platform::win32::RunWithStackRoom([&] { return game_entry::RunGame(commandLine); });
}
