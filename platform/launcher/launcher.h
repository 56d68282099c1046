#pragma once
// Ours, beside the Windows kernel: the start of the program in two steps.
//
// The game loads over ninety shared libraries before any code of its own
// can run (a tenth of a second on an idle machine, half a second on a busy
// one): a request to end it (SIGTERM, SIGINT, SIGHUP) that came meanwhile
// would end it by the signal's default action, unsaved, with no line. So the
// program the player starts is a small one of no library (launcher.cpp)
// that holds back those requests (a held-back signal stays pending across
// exec) and starts the game beside it in its place: the same process, with
// the same arguments. The game lets them in once its handlers are installed
// (platform::win32::LetHeldRequestsIn, the first thing it runs), and a
// request that came while it loaded is then taken as any later one: the
// game ends as the close button ends it, saved. A request that the caller
// ignores stays ignored; one the caller held back stays held back.

namespace platform::launcher {

// The game's file, beside the launcher: in the folder of the file the kernel
// started, as /proc/self/exe names it, or where there is no /proc, as the
// path the caller handed the kernel names it (taken from the working folder
// where it is relative, and through the links at its end), held open from
// there on. Never from the working folder for its own sake, nor from
// argv[0]. A launcher whose folder cannot be known says so and ends with 1.
// So does one under a stack limit (ulimit -s) that leaves the game no room
// to start: the line names the least limit that does.
constexpr char kGameFileName[] = "tibbolumo-game";
// Set by the launcher for the game: the signals it held back, as the decimal
// sum of 1 << signal number. Taken out of the environment by the game, so
// that the programs it starts never see it.
constexpr char kHeldRequestsVariable[] = "VEXO_HELD_REQUESTS";

} // namespace platform::launcher
