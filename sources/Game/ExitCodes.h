#pragma once
// The game's exit codes beyond 0 (a normal run) and the engine errors' 1 (a
// bad resource) and 2 (any other error), shared by the entry point
// (GameEntry.h tells when each is given) and the application, which ends a
// run whose profile did not save with kSaveFailedExitCode.

namespace game_entry {

// A start with no display to show the window on.
constexpr int kNoDisplayExitCode = 1;
// A start that refuses the value of a variable of scripted runs (the frame
// limit, the instance wait).
constexpr int kFrameLimitExitCode = 2;
// A run that ended for want of memory.
constexpr int kNoMemoryExitCode = 3;
// A run whose profile failed to save at its end.
constexpr int kSaveFailedExitCode = 4;
// A start that waited for the window of another start holding the instance
// lock, and the window never came.
constexpr int kInstanceWaitExitCode = 5;

} // namespace game_entry
