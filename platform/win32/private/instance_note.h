#pragma once
// Platform-internal: what the holder of the instance lock notes in its lock
// file for a start that finds it taken, and the state of the lock this
// process holds, shared by the lock (instance_lock.cpp) and the registry of
// published windows. Not for code outside platform/win32/.
//
// The note:
//   process <pid>
//   windows <the folder its windows are published in>
//   unpublished <why>      (only while its windows could not be published)
//   unseen <driver>        (only when its windows show on a video driver
//                           that shows them to nobody)
//   end
// It is rewritten whole, and read only when it ends in "end" and names the
// process /proc/locks gives as the holder.
#include <atomic>
#include <mutex>
#include <string>

namespace platform::win32 {

class InstanceLock;

namespace detail {

struct InstanceNotes {
    std::recursive_mutex lock; // InstanceLock::Keep takes it again under KeepInstanceNote
    int descriptor = -1;       // the held lock's file, -1 when none is held
    std::string windows;
    bool unpublished = false;
    std::string why;
    std::string unseen;
    InstanceLock* held = nullptr; // the lock this process holds, kept by KeepInstanceNote
    // Set once this process's lock was lost (InstanceLock::Keep), and why.
    std::atomic<bool> lost{false};
    std::string lostReason;
};

// The process's own, for the whole run.
InstanceNotes& Notes();

// Writes the note into the held lock's file (caller holds the notes' lock).
void WriteNoteLocked(const InstanceNotes& notes);

// The note of the holder `process` in the lock file: false when there is
// none whole of that process's (not yet written, or left by an earlier one).
bool ReadNote(int descriptor, long process, std::string& windows, bool& unpublished, std::string& why,
              std::string& unseen);

} // namespace detail

} // namespace platform::win32
