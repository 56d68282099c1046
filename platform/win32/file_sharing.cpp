// Folder locks and file owners, over POSIX (flock on the folder itself, so
// that no lock file is left in it).
#include "platform/win32/file_sharing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace platform::win32 {

FolderLock::FolderLock(const std::string& folder, unsigned waitMilliseconds)
{
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_descriptor = descriptor;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end)
            break;
        // The holder is saving a file: a short while.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(descriptor);
}

FolderLock::~FolderLock()
{
    if (m_descriptor >= 0)
        close(m_descriptor); // lets go of the lock
}

bool IsOwnedByProcessUser(const std::string& path, bool followLinks)
{
    struct stat info {};
    if (path.empty() || (followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0)
        return false;
    return info.st_uid == geteuid();
}

} // namespace platform::win32
