// The user's published windows across processes: entry files and one
// datagram socket per publishing process in a folder private to the user
// (see private/window_registry.h).
#include "platform/win32/private/window_registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/win32/file_sharing.h"
#include "platform/win32/held_folder.h"
#include "platform/win32/shell.h"

namespace platform::win32::registry {
namespace {

// An entry file larger than this is not one of ours.
constexpr std::size_t kMaxEntrySize = 64 * 1024;

struct Remote {
    std::string socketPath;
    std::uintptr_t windowId = 0;
};

struct Registry {
    std::mutex lock;
    bool folderTried = false;
    std::string folder; // with a trailing "/", empty when not usable
    // The folder as "/proc/self/fd/N/", through a descriptor held open: a
    // socket's name within a folder deep enough would not fit an address.
    std::string shortFolder;
    std::string refusals; // why each folder tried before it was not usable
    std::string self;   // "<pid>-<nonce>", set when the socket is bound
    int socket = -1;
    pid_t socketPid = 0; // the process that bound it (a forked child has none)
    std::map<std::uintptr_t, Remote> remotes;
    std::uintptr_t nextRemote = kRemoteBase;
    std::atomic<int> raiseRequests{0};
    // Folders where other processes of the user publish their windows
    // (started with other surroundings): each with a trailing "/", its
    // "/proc/self/fd/N/" form and the descriptor N it is held by.
    struct OtherFolder {
        std::string path;
        std::string shortPath;
        int descriptor = -1;
    };
    std::vector<OtherFolder> otherFolders;
    std::mutex otherFoldersLock; // taken after `lock` where both are
    // Whether this process's windows could not be published, and why (said
    // on stderr once).
    bool unpublished = false;
    std::string unpublishedWhy;
    // This process's published windows (class and title), to publish again
    // where the folder went under them.
    std::map<std::uintptr_t, std::pair<std::string, std::string>> published;
    int folderDescriptor = -1;
    std::chrono::steady_clock::time_point lastLook{};
    // The key of the data this process runs on (SetInstanceKey), published
    // with its windows: only windows published with the same key are found,
    // and those of the processes in `holders`.
    std::string key;
    std::set<long> holders;
};

Registry& R()
{
    // Kept for the whole run: windows may go in static destructors.
    static auto* registry = new Registry;
    return *registry;
}

// The host's name as a file name's part ("host" when it has none).
std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "host";
    std::string host = name;
    for (char& c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_')
            c = '_';
    return host;
}

// The folder set up by FolderLocked: its path and its descriptor.
struct UsedFolder {
    std::string path;
    int descriptor = -1;
};

// The first of the candidate folders that is usable, made where missing;
// the reasons of those refused before it in `refusals`. The folders above
// a candidate in the data folder are made as well.
UsedFolder ChooseFolder(const std::vector<std::string>& candidates, const std::string& dataFolder,
                        std::string& refusals)
{
    UsedFolder used;
    for (const std::string& path : candidates) {
        std::string refusal;
        // The data folder of a user who never had one is made too.
        const bool inData = !dataFolder.empty() && path.rfind(dataFolder + "/", 0) == 0;
        const int fd = OpenPrivateFolder(path, refusal, false, inData);
        if (fd >= 0) {
            used.path = path;
            used.descriptor = fd;
            return used;
        }
        refusals += (refusals.empty() ? "" : "; ") + path + ": " + refusal;
    }
    return used;
}

// The folder, found once (caller holds the lock).
const std::string& FolderLocked(Registry& r)
{
    if (r.folderTried)
        return r.folder;
    r.folderTried = true;
    char dataHome[4096] = {};
    LPITEMIDLIST list = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list) == S_OK &&
        !SHGetPathFromIDListExA(list, dataHome, sizeof dataHome, 0))
        dataHome[0] = '\0';
    ILFree(list);
    const std::vector<std::string> candidates = FolderCandidates(std::getenv("XDG_RUNTIME_DIR"), dataHome, getuid());
    const UsedFolder used = ChooseFolder(candidates, dataHome, r.refusals);
    if (used.descriptor >= 0) {
        std::lock_guard<std::mutex> others(r.otherFoldersLock);
        r.folder = used.path + "/";
        r.shortFolder = "/proc/self/fd/" + std::to_string(used.descriptor) + "/";
        r.folderDescriptor = used.descriptor;
    }
    return r.folder;
}

// The address of a socket by its path; a path in the folder too long for an
// address goes through the folder's descriptor. Both strings are set once,
// under the lock, before any path in the folder is known.
bool FillAddress(const std::string& path, sockaddr_un& address)
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.otherFoldersLock);
    std::string name = path;
    if (name.size() >= sizeof(address.sun_path) && !r.shortFolder.empty() &&
        name.compare(0, r.folder.size(), r.folder) == 0)
        name = r.shortFolder + name.substr(r.folder.size());
    for (const auto& other : r.otherFolders)
        if (name.size() >= sizeof(address.sun_path) && name.compare(0, other.path.size(), other.path) == 0)
            name = other.shortPath + name.substr(other.path.size());
    if (name.size() >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return true;
}

// A process that ends normally takes its socket's name away (its entries
// are swept by the next reader; a crashed process leaves both to readers).
void RemoveSocketAtExit()
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.socket >= 0 && r.socketPid == getpid() && r.folderDescriptor >= 0)
        unlinkat(r.folderDescriptor, (r.self + ".sock").c_str(), 0);
}

// A window of this process could not be published (caller holds the
// lock): said once on stderr, and kept for the instance lock's note.
void NoteUnpublishedLocked(Registry& r, const std::string& why)
{
    if (!r.unpublished && r.unpublishedWhy.empty()) {
        std::fprintf(stderr,
                     "The program's window could not be published for the user's other programs (%s): another "
                     "start cannot find it to raise it\n",
                     why.c_str());
        std::fflush(stderr);
    }
    if (r.unpublished && r.unpublishedWhy == why)
        return;
    r.unpublished = true;
    r.unpublishedWhy = why;
    NoteInstanceWindows(false, why);
}

void NotePublishedLocked(Registry& r)
{
    if (!r.unpublished)
        return;
    r.unpublished = false;
    NoteInstanceWindows(true, std::string());
}

// Binds this process's socket (caller holds the lock); false when it
// cannot, with why.
bool EnsureSocketLocked(Registry& r, std::string& why)
{
    const pid_t pid = getpid();
    if (r.socket >= 0 && r.socketPid == pid)
        return true;
    if (r.socket >= 0) {
        // A forked child: the socket and its name are its parent's.
        close(r.socket);
        r.socket = -1;
    }
    const std::string& folder = FolderLocked(r);
    if (folder.empty()) {
        why = "no folder private to the user (" + r.refusals + ")";
        return false;
    }
    std::random_device random;
    const unsigned long long nonce = (static_cast<unsigned long long>(random()) << 32) ^ random();
    char self[64];
    std::snprintf(self, sizeof self, "%ld-%016llx", static_cast<long>(pid), nonce);
    const std::string name = std::string(self) + ".sock";
    const std::string socketPath = folder + name;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // Bound in the folder held (through its descriptor, which /proc names),
    // whatever its path leads to now; by its path where there is no /proc.
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    const std::string held = r.shortFolder + name;
    int bound = -1;
    if (!r.shortFolder.empty() && held.size() < sizeof(address.sun_path)) {
        std::memcpy(address.sun_path, held.c_str(), held.size() + 1);
        bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    if (bound != 0 && (r.shortFolder.empty() || errno == ENOENT)) {
        if (socketPath.size() >= sizeof(address.sun_path)) {
            why = socketPath + ": " + std::strerror(ENAMETOOLONG);
            close(fd);
            return false;
        }
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    if (bound != 0) {
        why = socketPath + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    // The user's other starts connect to it (which takes write permission),
    // whatever the umask took; the folder is private to the user.
    (void)fchmodat(r.folderDescriptor, name.c_str(), 0600, 0);
    r.socket = fd;
    r.socketPid = pid;
    r.self = self;
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        std::atexit(RemoveSocketAtExit);
    }
    return true;
}

// The name of the entry of this process's window in its folder.
std::string EntryName(const Registry& r, std::uintptr_t id)
{
    return r.self + "-" + std::to_string(id) + ".win";
}

// What a connection attempt tells of a process's socket.
enum class Liveness {
    Alive,   // it accepts connections
    Ended,   // nobody listens: the process ended
    Missing, // no socket file: the process ended normally, or never bound it
    Unknown, // anything else: neither counted nor swept
};

Liveness Probe(const std::string& socketPath)
{
    sockaddr_un address;
    if (!FillAddress(socketPath, address))
        return Liveness::Unknown;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Liveness::Unknown;
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    const int error = errno;
    close(fd);
    if (result == 0)
        return Liveness::Alive;
    if (error == ECONNREFUSED)
        return Liveness::Ended;
    return error == ENOENT ? Liveness::Missing : Liveness::Unknown;
}

// An entry's class, title and key (the key "" in an entry that has none).
bool ReadEntry(int folder, const std::string& name, std::string& className, std::string& title, std::string& key)
{
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxEntrySize)
        bytes.append(buffer, static_cast<std::size_t>(got));
    close(fd);
    if (bytes.size() > kMaxEntrySize)
        return false;
    const std::size_t first = bytes.find('\0');
    if (first == std::string::npos)
        return false;
    const std::size_t second = bytes.find('\0', first + 1);
    if (second == std::string::npos)
        return false;
    className = bytes.substr(0, first);
    title = bytes.substr(first + 1, second - first - 1);
    const std::size_t third = bytes.find('\0', second + 1);
    key = third == std::string::npos ? std::string() : bytes.substr(second + 1, third - second - 1);
    return true;
}

// "<pid>-<nonce>-<id>.win" to its process part and window id.
bool ParseEntryName(const std::string& name, std::string& process, std::uintptr_t& id)
{
    static const std::string suffix = ".win";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - suffix.size());
    const std::size_t dash = stem.rfind('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == stem.size())
        return false;
    const std::string digits = stem.substr(dash + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 18)
        return false;
    process = stem.substr(0, dash);
    if (process.find('-') == std::string::npos)
        return false;
    id = static_cast<std::uintptr_t>(std::strtoull(digits.c_str(), nullptr, 10));
    return true;
}

bool Matches(const char* wanted, const std::string& value)
{
    return !wanted || value == wanted;
}

} // namespace

int OpenPrivateFolder(const std::string& path, std::string& refusal, bool evenWritable, bool makeParents)
{
    // Reached one step at a time, each held open, over folders that no
    // other user may change (else what is later made there by its path
    // could be turned elsewhere); made where missing, given back to its
    // owner where an earlier start left it 000 (`umask 0777`), then judged
    // by what was opened.
    FolderWay way;
    way.path = path;
    way.ownFrom = path;
    way.sealed = true;
    way.make = true;
    way.makeFrom = makeParents ? std::string() : path;
    way.giveBackFrom = path;
    WayRefusal refused;
    HeldFolder folder = OpenFolder(way, refused);
    if (!folder.IsHeld()) {
        if (refused.kind == WayRefusal::Kind::Failed && (refused.error == ENOTDIR || refused.error == ELOOP))
            refusal = "not a folder";
        else if (refused.kind == WayRefusal::Kind::ForeignFolder && refused.at == path)
            refusal = "it belongs to another user";
        else if (refused.kind == WayRefusal::Kind::Failed)
            refusal = std::strerror(refused.error);
        else
            refusal = "it " + refused.Text();
        return -1;
    }
    const FileFacts facts = folder.GetFacts();
    if (folder.IsReachedByLink())
        refusal = "not a folder";
    else if (facts.owner != geteuid())
        refusal = "it belongs to another user";
    else if (!evenWritable && (facts.mode & (S_IWGRP | S_IWOTH)))
        refusal = "others may write to it"; // what they put there would count
    else if ((facts.mode & 0777) != 0700 && !MakePrivate(folder))
        refusal = std::string("it cannot be made private: ") + std::strerror(errno);
    else if (!IsWritableFileSystem(folder))
        refusal = std::strerror(EROFS);
    if (refusal.empty())
        return folder.Release();
    return -1;
}

std::vector<std::string> FolderCandidates(const char* runtimeFolder, const std::string& dataFolder, unsigned uid)
{
    std::vector<std::string> candidates;
    if (runtimeFolder && runtimeFolder[0] == '/')
        candidates.push_back(std::string(runtimeFolder) + "/vexo-windows");
    candidates.push_back("/tmp/vexo-windows-" + std::to_string(uid));
    if (!dataFolder.empty() && dataFolder[0] == '/')
        candidates.push_back(dataFolder + "/vexo-windows-" + HostName());
    return candidates;
}

std::string FolderRefusals()
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    FolderLocked(r);
    return r.refusals;
}

std::string Folder()
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    return FolderLocked(r);
}

namespace {
void PublishLocked(Registry& r, std::uintptr_t id, const std::string& className, const std::string& title);
} // namespace

void Publish(std::uintptr_t id, const std::string& className, const std::string& title)
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    r.published[id] = {className, title};
    PublishLocked(r, id, className, title);
}

namespace {

void PublishLocked(Registry& r, std::uintptr_t id, const std::string& className, const std::string& title)
{
    std::string why;
    if (!EnsureSocketLocked(r, why)) {
        NoteUnpublishedLocked(r, why);
        return;
    }
    // Written aside and renamed into place, so that readers see either the
    // old entry or the new one whole; in the folder held, whatever its path
    // leads to now.
    const std::string name = EntryName(r, id);
    const std::string path = r.folder + name;
    const std::string temporary = name + ".tmp";
    const int fd = openat(r.folderDescriptor, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    if (fd < 0) {
        NoteUnpublishedLocked(r, r.folder + temporary + ": " + std::strerror(errno));
        return;
    }
    // Readable by the user's other starts, whatever the umask took.
    (void)fchmod(fd, 0600);
    std::string bytes = className;
    bytes.push_back('\0');
    bytes += title;
    bytes.push_back('\0');
    bytes += r.key;
    bytes.push_back('\0');
    errno = 0;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    int error = errno ? errno : ENOSPC; // a short write: no room for the rest
    close(fd);
    if (written && renameat(r.folderDescriptor, temporary.c_str(), r.folderDescriptor, name.c_str()) == 0) {
        NotePublishedLocked(r);
        return;
    }
    if (written)
        error = errno;
    unlinkat(r.folderDescriptor, temporary.c_str(), 0);
    NoteUnpublishedLocked(r, path + ": " + std::strerror(error));
}

// Whether the folder's path still leads to the folder held: it was neither
// removed nor moved away (nor another put in its place).
bool IsAtItsPath(const Registry& r)
{
    struct stat held {};
    struct stat named {};
    if (fstat(r.folderDescriptor, &held) != 0)
        return true; // not to be told: as it was
    std::string path = r.folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return held.st_nlink != 0 && lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

// The folder of this process's published windows was removed or moved away
// under it (a cleaner of /tmp, the user): the folder is chosen and made
// again and every window published there anew, and the instance lock's note
// names it, so that a later start still finds and raises them. What this
// process left in a folder moved away goes with it. Looked at twice a
// second at most (caller holds the lock).
void KeepFolderLocked(Registry& r)
{
    const auto now = std::chrono::steady_clock::now();
    if (r.folderDescriptor < 0 || r.socket < 0 || r.socketPid != getpid() ||
        now - r.lastLook < std::chrono::milliseconds(500))
        return;
    r.lastLook = now;
    KeepInstanceNote();
    if (IsAtItsPath(r))
        return;
    unlinkat(r.folderDescriptor, (r.self + ".sock").c_str(), 0);
    for (const auto& entry : r.published)
        unlinkat(r.folderDescriptor, EntryName(r, entry.first).c_str(), 0);
    close(r.socket);
    r.socket = -1;
    close(r.folderDescriptor);
    r.folderDescriptor = -1;
    {
        std::lock_guard<std::mutex> others(r.otherFoldersLock);
        r.folder.clear();
        r.shortFolder.clear();
    }
    r.refusals.clear();
    r.folderTried = false;
    for (const auto& [id, window] : r.published)
        PublishLocked(r, id, window.first, window.second);
    NoteInstanceWindowsFolder(r.folder);
}

} // namespace

void Withdraw(std::uintptr_t id)
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    r.published.erase(id);
    if (r.socket < 0 || r.socketPid != getpid() || r.folderDescriptor < 0)
        return;
    unlinkat(r.folderDescriptor, EntryName(r, id).c_str(), 0);
}

namespace {

// The first live window in the folder (held by `held`, reached by the path
// `folder`) that matches (caller holds the lock); stale entries there are
// swept.
std::uintptr_t FindRemoteIn(Registry& r, const std::string& folder, int held, const char* className,
                            const char* title)
{
    const int listing = held >= 0 ? openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            close(listing);
        return 0;
    }
    const std::string self = r.socketPid == getpid() ? r.self : std::string();
    std::map<std::string, Liveness> alive; // probed once per process
    std::uintptr_t found = 0;
    while (dirent* entry = readdir(dir)) {
        std::string process;
        std::uintptr_t windowId = 0;
        const std::string name = entry->d_name;
        if (!ParseEntryName(name, process, windowId) || process == self)
            continue;
        const std::string socketPath = folder + process + ".sock";
        auto probed = alive.find(process);
        if (probed == alive.end())
            probed = alive.emplace(process, Probe(socketPath)).first;
        if (probed->second == Liveness::Unknown)
            continue;
        if (probed->second != Liveness::Alive) {
            // Its process is gone: sweep the stale entry (and its socket).
            unlinkat(held, name.c_str(), 0);
            if (probed->second == Liveness::Ended)
                unlinkat(held, (process + ".sock").c_str(), 0);
            continue;
        }
        std::string entryClass, entryTitle, entryKey;
        if (!ReadEntry(held, name, entryClass, entryTitle, entryKey))
            continue;
        if (!Matches(className, entryClass) || !Matches(title, entryTitle))
            continue;
        // Another game's, on other data (another profile): not this one's
        // to find, unless its process holds the lock this one found taken.
        if (entryKey != r.key && !r.holders.count(std::strtol(process.c_str(), nullptr, 10)))
            continue;
        for (const auto& [remoteId, remote] : r.remotes)
            if (remote.socketPath == socketPath && remote.windowId == windowId)
                found = remoteId;
        if (!found) {
            found = r.nextRemote++;
            r.remotes.emplace(found, Remote{socketPath, windowId});
        }
        break;
    }
    closedir(dir);
    return found;
}

} // namespace

std::uintptr_t FindRemote(const char* className, const char* title)
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<std::pair<std::string, int>> folders;
    if (!FolderLocked(r).empty())
        folders.emplace_back(r.folder, r.folderDescriptor);
    {
        std::lock_guard<std::mutex> others(r.otherFoldersLock);
        for (const auto& other : r.otherFolders)
            folders.emplace_back(other.path, other.descriptor);
    }
    for (const auto& [folder, held] : folders)
        if (const std::uintptr_t found = FindRemoteIn(r, folder, held, className, title))
            return found;
    return 0;
}

bool AlsoFindIn(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    const std::string folder = path.back() == '/' ? path : path + "/";
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    FolderLocked(r);
    if (folder == r.folder)
        return true;
    std::lock_guard<std::mutex> others(r.otherFoldersLock);
    // Only a folder that could be this user's own registry: what others
    // may write to is no evidence of the user's windows.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
                    (info.st_mode & (S_IWGRP | S_IWOTH)))) {
        close(fd);
        return false;
    }
    for (auto& other : r.otherFolders) {
        if (other.path != folder)
            continue;
        // Held already; where another folder lies at its path now (the one
        // held was moved away), that one is searched from now on.
        struct stat held {};
        if (fd >= 0 && fstat(other.descriptor, &held) == 0 &&
            (held.st_dev != info.st_dev || held.st_ino != info.st_ino) && dup3(fd, other.descriptor, O_CLOEXEC) < 0) {
            // kept as it was
        }
        if (fd >= 0)
            close(fd);
        return true;
    }
    if (fd < 0)
        return false;
    // Kept open for the whole run: its "/proc/self/fd/N/" form stands for
    // socket paths too long for an address.
    r.otherFolders.push_back({folder, "/proc/self/fd/" + std::to_string(fd) + "/", fd});
    return true;
}

void SetInstanceKey(const std::string& key)
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.key == key)
        return;
    r.key = key;
    r.holders.clear();
    // Windows published before carry the new key from now on.
    if (r.socket >= 0 && r.socketPid == getpid())
        for (const auto& [id, window] : r.published)
            PublishLocked(r, id, window.first, window.second);
}

std::string InstanceKey()
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.key;
}

void AlsoFindProcess(long process)
{
    if (process <= 0)
        return;
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    r.holders.insert(process);
}

bool IsRemoteAlive(std::uintptr_t remoteId)
{
    Registry& r = R();
    std::string socketPath;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.remotes.find(remoteId);
        if (it == r.remotes.end())
            return false;
        socketPath = it->second.socketPath;
    }
    return Probe(socketPath) == Liveness::Alive;
}

bool RaiseRemote(std::uintptr_t remoteId)
{
    Registry& r = R();
    Remote remote;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.remotes.find(remoteId);
        if (it == r.remotes.end())
            return false;
        remote = it->second;
    }
    sockaddr_un address;
    if (!FillAddress(remote.socketPath, address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const std::string request = "raise " + std::to_string(remote.windowId);
    const bool sent =
        sendto(fd, request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == static_cast<ssize_t>(request.size());
    close(fd);
    return sent;
}

std::vector<std::uintptr_t> TakeRaiseRequests()
{
    Registry& r = R();
    std::vector<std::uintptr_t> ids;
    std::lock_guard<std::mutex> guard(r.lock);
    KeepFolderLocked(r);
    if (r.socket < 0 || r.socketPid != getpid())
        return ids;
    char buffer[64];
    ssize_t got;
    while ((got = recv(r.socket, buffer, sizeof buffer - 1, MSG_DONTWAIT)) > 0) {
        buffer[got] = '\0';
        unsigned long long id = 0;
        char extra = 0;
        if (std::sscanf(buffer, "raise %llu%c", &id, &extra) != 1)
            continue;
        ++r.raiseRequests;
        ids.push_back(static_cast<std::uintptr_t>(id));
    }
    return ids;
}

int RaiseRequestCount()
{
    return R().raiseRequests.load();
}

} // namespace platform::win32::registry
