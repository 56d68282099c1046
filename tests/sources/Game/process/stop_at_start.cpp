// libstop_at_start.so, loaded before a program's libraries (LD_PRELOAD) by
// the process checks: stops the process (SIGSTOP) as its libraries start,
// before any of the program's own code but what the loader runs first, so
// that a check acts on a program caught at that moment and continues it
// (SIGCONT). Programs the stopped one starts are not stopped.
#include <signal.h>
#include <stdlib.h>

namespace {

__attribute__((constructor)) void StopAtStart()
{
    unsetenv("LD_PRELOAD");
    raise(SIGSTOP);
}

} // namespace
