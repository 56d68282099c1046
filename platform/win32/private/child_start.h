#pragma once
// Platform-internal: what a program started from this one gets back of the
// surroundings this one was given (process_start.h): the standard output and
// error it was given (where this one replaced them with descriptions that
// never wait), the default action of the signals this one ignores for its
// own sake (SIGPIPE, SIGXFSZ) and the signal mask (without SIGCONT held
// back). Not for code outside platform/win32/.
#include <spawn.h>

namespace platform::win32::detail {

// Sets them in the attributes and file actions of a posix_spawn (both
// initialised by the caller; the attributes' flags are set here): false
// when one could not be set (the child then keeps this program's).
bool ChildStartSurroundings(posix_spawnattr_t& attributes, posix_spawn_file_actions_t& actions);

} // namespace platform::win32::detail
