#pragma once
// Ours, beside the Windows kernel's files: what writing a file of the user's
// needs where Windows would give it through sharing modes and access rights.
#include <string>

namespace platform::win32 {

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
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool IsHeld() const { return m_descriptor >= 0; }
    bool IsHeldByAnotherUser() const { return m_heldByAnotherUser; }

private:
    int m_descriptor = -1;
    bool m_heldByAnotherUser = false;
};

// Takes every access of other users away from the folder (a link is not
// followed), when it is the user's own: true when it is private now.
bool MakePrivateToProcessUser(const std::string& folder);

// Whether what the path names (links followed, unless `followLinks` is
// false: then a link itself) belongs to the user the process runs as; false
// when it names nothing.
bool IsOwnedByProcessUser(const std::string& path, bool followLinks = true);

} // namespace platform::win32
