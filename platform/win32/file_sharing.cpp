// Folder locks and file owners, over POSIX (flock on the folder itself, so
// that no lock file is left in it; its holder found in /proc/locks).
#include "platform/win32/file_sharing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/held_folder.h"
#include "platform/win32/private/lock_holders.h"

namespace platform::win32 {

namespace detail {

long LockHolder(dev_t device, ino_t inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF" (a process waiting
    // for a lock has "->" before its line's kind).
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return 0;
    long holder = 0;
    char line[256];
    while (std::fgets(line, sizeof line, locks)) {
        char kind[16] = {};
        long process = 0;
        unsigned deviceMajor = 0, deviceMinor = 0;
        unsigned long lockedInode = 0;
        if (std::strstr(line, "->") ||
            std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%lu", kind, &process, &deviceMajor, &deviceMinor,
                        &lockedInode) != 5)
            continue;
        if ((std::strcmp(kind, "FLOCK") == 0 || std::strcmp(kind, "POSIX") == 0) && lockedInode == inode &&
            deviceMajor == major(device) && deviceMinor == minor(device) && process > 0) {
            holder = process;
            break;
        }
    }
    std::fclose(locks);
    return holder;
}

bool RunsAsThisUser(long process)
{
    // "Uid:\treal\teffective\tsaved\tfile system"
    std::FILE* status = std::fopen(("/proc/" + std::to_string(process) + "/status").c_str(), "re");
    if (!status)
        return false;
    bool same = false;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned long real = 0, effective = 0;
        if (std::sscanf(line, "Uid: %lu %lu", &real, &effective) == 2) {
            same = effective == geteuid();
            break;
        }
    }
    std::fclose(status);
    return same;
}

namespace {

// The folders this process holds locked for good, by device and inode.
struct HeldFolders {
    std::mutex lock;
    std::vector<std::pair<dev_t, ino_t>> folders;
};

HeldFolders& Held()
{
    static auto* held = new HeldFolders; // used until the process ends
    return *held;
}

bool IsHeldForGood(const struct stat& info)
{
    HeldFolders& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    return std::find(held.folders.begin(), held.folders.end(), std::make_pair(info.st_dev, info.st_ino)) !=
           held.folders.end();
}

} // namespace

void NoteFolderHeldForGood(int descriptor, bool isHeld)
{
    struct stat info {};
    if (fstat(descriptor, &info) != 0)
        return;
    HeldFolders& held = Held();
    std::lock_guard<std::mutex> guard(held.lock);
    const auto key = std::make_pair(info.st_dev, info.st_ino);
    held.folders.erase(std::remove(held.folders.begin(), held.folders.end(), key), held.folders.end());
    if (isHeld)
        held.folders.push_back(key);
}

} // namespace detail

std::string OpenFilesLimitText(int error)
{
    if (error == ENFILE)
        return "the system may open no more files now (its limit of open files is reached)";
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return "the process may open no more files: its limit of open files (ulimit -n) is " +
               std::to_string(limit.rlim_cur);
    return "the process may open no more files: its limit of open files (ulimit -n) is reached";
}

FolderLock::FolderLock(const std::string& folder, unsigned waitMilliseconds)
{
    Take(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), waitMilliseconds);
}

FolderLock::FolderLock(const HeldFolder& folder, unsigned waitMilliseconds)
{
    // A description of its own: a lock belongs to the description it was
    // taken on.
    Take(folder.IsHeld() ? openat(folder.GetDescriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1,
         waitMilliseconds);
}

void FolderLock::Take(int descriptor, unsigned waitMilliseconds)
{
    if (descriptor < 0)
        return;
    struct stat info {};
    const bool known = fstat(descriptor, &info) == 0;
    if (known && detail::IsHeldForGood(info)) {
        // This process's instance lock holds it: no other process of the
        // game writes there.
        m_descriptor = descriptor;
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (int tries = 0;; ++tries) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_descriptor = descriptor;
            return;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end)
            break;
        // Only a save of the user's own is waited for: a folder that others
        // may read, they may lock too, and would hold up every save.
        if (known && tries % 50 == 0) {
            const long holder = detail::LockHolder(info.st_dev, info.st_ino);
            if (holder != 0 && !detail::RunsAsThisUser(holder)) {
                m_heldByAnotherUser = true;
                break;
            }
        }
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

namespace {

// The permissions given to what the descriptor (opened with O_PATH, no link
// followed) names: through /proc, since a descriptor of O_PATH cannot be
// changed itself; else by the name, never through a link.
bool ChangeMode(int descriptor, const std::string& path, mode_t mode)
{
    const std::string named = "/proc/self/fd/" + std::to_string(descriptor);
    if (chmod(named.c_str(), mode) == 0)
        return true;
    return fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

// What the path names, when it is of the user's own and of the type: the
// owner's permissions `owner` given (and the others' taken when `exact`),
// no link followed. True when the owner has them now.
bool GiveOwner(const std::string& path, bool folder, mode_t owner, bool exact)
{
    const int descriptor =
        open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0)
        return false;
    struct stat info {};
    bool given = fstat(descriptor, &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) &&
                 info.st_uid == geteuid();
    const mode_t now = info.st_mode & 07777;
    const mode_t wanted = exact ? owner : (now | owner);
    if (given && now != wanted)
        given = ChangeMode(descriptor, path, wanted);
    close(descriptor);
    return given;
}

} // namespace

bool MakePrivateToProcessUser(const std::string& folder)
{
    return GiveOwner(folder, true, S_IRWXU, true);
}

bool GiveOwnerItsFolder(const std::string& folder)
{
    return GiveOwner(folder, true, S_IRWXU, false);
}

bool GiveOwnerItsFile(const std::string& file)
{
    return GiveOwner(file, false, S_IRUSR | S_IWUSR, false);
}

std::string FirstFolderNotEntered(const std::string& path)
{
    // Each folder above the path, from the root down ("/a/b/c" gives "/",
    // "/a" and "/a/b"; "a/b" gives "a").
    std::vector<std::string> folders;
    if (!path.empty() && path[0] == '/' && path.find_first_not_of('/') != std::string::npos)
        folders.push_back("/");
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (slash != 0 && path[slash - 1] != '/')
            folders.push_back(path.substr(0, slash));
    for (const std::string& folder : folders)
        if (faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0 && errno == EACCES)
            return folder;
    return std::string();
}

} // namespace platform::win32
