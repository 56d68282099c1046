#pragma once
// Ours, beside the Windows kernel's files: what writing a file of the user's
// needs where Windows would give it through sharing modes and access rights.
#include <string>

namespace platform::win32 {

class HeldFolder;

// An exclusive lock on a folder, across the user's processes, held while it
// lives: a second one on the same folder waits until the first goes, at most
// `waitMilliseconds`. Only those that take it wait for it (it keeps no one
// from the folder's files). Not held (IsHeld false) when the folder cannot
// be opened, its file system has no locks, or the wait ran out; nor when a
// process of another user holds it (any user who may read a folder may lock
// it): that is not waited for (IsHeldByAnotherUser).
class FolderLock {
public:
    FolderLock(const std::string& folder, unsigned waitMilliseconds);
    // The same on a folder held open (held_folder.h): that very folder,
    // whatever its path leads to now.
    FolderLock(const HeldFolder& folder, unsigned waitMilliseconds);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool IsHeld() const { return m_descriptor >= 0; }
    bool IsHeldByAnotherUser() const { return m_heldByAnotherUser; }

private:
    // Takes the lock on the descriptor (its own description of the folder),
    // which it keeps while held and closes otherwise.
    void Take(int descriptor, unsigned waitMilliseconds);

    int m_descriptor = -1;
    bool m_heldByAnotherUser = false;
};

// Takes every access of other users away from the folder and gives its
// owner all of its own (read, write, enter: 0700), a link not followed,
// when it is the user's own: true when it is private and usable now.
bool MakePrivateToProcessUser(const std::string& folder);

// A folder of the user's own (a link not followed) that its owner may not
// list, write or enter, as an odd umask makes the folders a program makes
// (`umask 0277` gives 0500, `umask 0777` 000), gets those permissions of the
// owner back; what others may do stays as it is. True when the owner may
// use it now; false when the path is no folder of the user's own, or its
// permissions cannot be changed. A folder a program makes for itself goes
// through this (CreateDirectoryA does), and so may a folder of the
// program's own that an earlier start left unusable.
bool GiveOwnerItsFolder(const std::string& folder);
// The same for a file of the user's own that its owner may not read or
// write.
bool GiveOwnerItsFile(const std::string& file);

// The first folder on the way to the path (from the root, the path itself
// left out) that the process may not enter, "" when it may enter every one.
std::string FirstFolderNotEntered(const std::string& path);

// What an error of too many open files (EMFILE: the process's limit;
// ENFILE: the system's) says of it: the limit named as a limit, never as a
// fault of the file ("the process may open no more files: its limit of open
// files (ulimit -n) is 14").
std::string OpenFilesLimitText(int error);

} // namespace platform::win32
