#pragma once
// Platform-internal: who holds a lock on a file, from /proc/locks. Not for
// code outside platform/win32/.
#include <sys/types.h>

namespace platform::win32::detail {

// The process that holds a lock (flock, or a POSIX lock where a file system
// emulates flock with one) on the file of that device and inode; 0 when
// none is listed (or /proc is not there). Processes that wait for one are
// not holders.
long LockHolder(dev_t device, ino_t inode);

// Whether the process runs as the user this process runs as (its effective
// user id); false when it cannot be told (gone, or hidden by /proc's
// hidepid: never one of this user's then).
bool RunsAsThisUser(long process);

// The folder open on the descriptor holds the data this process's instance
// lock guards for as long as it runs, or no longer: no other start of the
// game writes there meanwhile, and a FolderLock of the process on that
// folder counts as held without a lock of its own.
void NoteFolderHeldForGood(int descriptor, bool held);

} // namespace platform::win32::detail
