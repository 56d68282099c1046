// The lock of one instance per profile, over POSIX: flock on a lock file of
// the game's own beside the data it guards, and on the guarded file itself
// (both reached one step at a time and held open); else on a lock file in
// the user's private folder of published windows. Its holder is found in
// /proc/locks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/held_folder.h"
#include "platform/win32/private/instance_note.h"
#include "platform/win32/private/lock_holders.h"
#include "platform/win32/private/window_registry.h"
#include "platform/win32/process_start.h"

namespace platform::win32 {

namespace {

// The error the next tries to lock fail with, set by a test (0: none).
std::atomic<int> g_failedTries{0};

// One try to lock the descriptor's file, without waiting.
int TryLock(int descriptor)
{
    if (const int error = g_failedTries.load()) {
        errno = error;
        return -1;
    }
    int result;
    do
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result;
}

// Whether the lock on what the descriptor is open on is held by a process
// of another user (one who may read a file may lock it).
bool HeldByAnotherUser(int descriptor)
{
    struct stat info {};
    if (fstat(descriptor, &info) != 0)
        return false;
    const long holder = detail::LockHolder(info.st_dev, info.st_ino);
    return holder != 0 && !detail::RunsAsThisUser(holder);
}

// Whether the name in the folder still leads to the file open on the
// descriptor (it was neither removed nor replaced).
bool StillNamed(const HeldFolder& folder, const std::string& name, int descriptor)
{
    struct stat held {};
    struct stat named {};
    return descriptor >= 0 && fstat(descriptor, &held) == 0 && held.st_nlink != 0 &&
           fstatat(folder.GetDescriptor(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The most a note holds (instance_note.h reads no more).
constexpr std::size_t kNoteBytes = 8192;

// Whether the open file is the game's own lock file: a file of the user's
// with one name, holding nothing or a whole note. A file of the user's
// linked in its place, moved there, or one that another user made is none.
bool IsOwnLockFile(int descriptor)
{
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() || info.st_nlink != 1 ||
        static_cast<std::uint64_t>(info.st_size) > kNoteBytes)
        return false;
    if (info.st_size == 0)
        return true;
    // Its first line names a process (a note that its holder rewrites just
    // now still does).
    char text[32] = {};
    const ssize_t got = pread(descriptor, text, sizeof text - 1, 0);
    if (got < 10 || std::strncmp(text, "process ", 8) != 0)
        return false;
    std::size_t at = 8;
    while (at < static_cast<std::size_t>(got) && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at > 8 && at < static_cast<std::size_t>(got) && text[at] == '\n';
}

// A name beside `name` in the folder that nothing has yet: "<name>.bad-<pid>",
// or with a number after it where that is taken.
std::string AsideName(int at, const std::string& name)
{
    const std::string base = name + ".bad-" + std::to_string(getpid());
    std::string aside = base;
    struct stat info {};
    for (int n = 1; n < 100 && fstatat(at, aside.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0; ++n)
        aside = base + "-" + std::to_string(n);
    return aside;
}

// What lies under the lock file's name and is no lock file of the game's is
// put out of the way, never followed, written or truncated, and only while
// it is still what was judged: a folder, or a file of the user's own that
// holds something else, is kept aside as "<name>.bad-<pid>" with whatever it
// holds; a link, a FIFO, a file of another user or one with other names
// goes (its other names keep it).
void PutAsideWhatIsNoLockFile(const HeldFolder& folder, const std::string& name, const struct stat& judged)
{
    struct stat info {};
    const int at = folder.GetDescriptor();
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_dev != judged.st_dev ||
        info.st_ino != judged.st_ino)
        return;
    const std::string aside = AsideName(at, name);
    if (S_ISDIR(info.st_mode)) {
        if (unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0)
            renameat(at, name.c_str(), at, aside.c_str());
    } else if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1) {
        renameat(at, name.c_str(), at, aside.c_str());
    } else {
        unlinkat(at, name.c_str(), 0);
    }
}

// The lock file of that name in the folder, opened for reading and writing
// once proven the game's own (IsOwnLockFile); with `mend` (a start that takes
// the lock), made where missing, and what else lies there put aside first.
// -1 with why otherwise.
int OpenLockFileIn(const HeldFolder& folder, const std::string& name, std::string& why, bool mend = true)
{
    const int at = folder.GetDescriptor();
    const std::string path = (folder.GetPath().empty() || folder.GetPath().back() == '/' ? folder.GetPath()
                                                                                        : folder.GetPath() + "/") +
                             name;
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat info {};
        if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !mend) {
                why = path + ": " + std::strerror(errno);
                return -1;
            }
            // Made now, by this start: its own, with one name and nothing in it.
            const int made =
                openat(at, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (made >= 0) {
                // Readable by the user's other starts, whatever the umask took.
                (void)fchmod(made, 0600);
                return made;
            }
            if (errno == EEXIST)
                continue; // another start made it meanwhile: judged as found
            why = path + ": " + std::strerror(errno);
            return -1;
        }
        if (mend && S_ISREG(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0600) != 0600) {
            // A lock file of the user's that an earlier start made under an
            // odd umask (0400, 000) is given its owner's permissions back and
            // judged as any other.
            GiveOwnerItsFileIn(folder, name);
        }
        int fd = -1;
        if (S_ISREG(info.st_mode) && info.st_uid == geteuid())
            fd = openat(at, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat opened {};
        if (fd >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino &&
            IsOwnLockFile(fd)) {
            // Never a file others may open (and lock).
            if (mend && (opened.st_mode & 07777) != 0600)
                (void)fchmod(fd, 0600);
            return fd;
        }
        if (fd >= 0) {
            const bool replaced = fstat(fd, &opened) != 0 || opened.st_ino != info.st_ino;
            close(fd);
            if (replaced)
                continue; // something else came under the name meanwhile: judged anew
        }
        if (!mend)
            break;
        PutAsideWhatIsNoLockFile(folder, name, info);
    }
    why = path + ": not a lock file of the user's own";
    return -1;
}

// The guarded file in the spot's folder, opened for reading (a lock needs no
// more) where it is a file of the user's; made empty where its name is free
// and the spot makes it (`made` then). -1 where there is none to lock (a
// FIFO, a file of another user, one its owner may not read).
int OpenGuardedFile(const HeldFolder& folder, const std::string& name, bool makes, bool& made)
{
    made = false;
    const int at = folder.GetDescriptor();
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat info {};
        if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !makes)
                return -1;
            const int fd =
                openat(at, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (fd >= 0) {
                // Its owner's to read and write, whatever the umask took (a
                // save keeps a file's permissions).
                (void)fchmod(fd, 0600);
                made = true;
                return fd;
            }
            if (errno != EEXIST)
                return -1;
            continue;
        }
        if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
            return -1;
        const int fd = openat(at, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat opened {};
        if (fd >= 0 && fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev && opened.st_ino == info.st_ino)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return -1;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Why a folder of the way is not the lock's: another user's (root's, for a
// process of another user).
constexpr const char* kNotTheUsers = "it belongs to another user";

// Why a way was refused, as a lock names a folder it cannot use.
std::string RefusalReason(const WayRefusal& refusal, const std::string& folder)
{
    if (refusal.kind == WayRefusal::Kind::Failed)
        return std::strerror(refusal.error);
    if (refusal.kind == WayRefusal::Kind::ForeignFolder && refusal.at == folder)
        return kNotTheUsers;
    return "it " + refusal.Text();
}

// The name of the lock file in the folder of the published windows for the
// data of that path: the lock's own name for none, else with sixteen
// hexadecimal digits of the path's hash (FNV-1a), so that two profiles
// each reached through another user's link do not share it.
std::string WindowsLockName(const std::string& name, const std::string& data)
{
    if (data.empty())
        return name + ".lock";
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : data) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return name + "-" + digits + ".lock";
}

// Whether the name can name a lock (a file name of its own).
bool IsLockName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

InstanceLock::InstanceLock(const std::string& name, const std::string& folder) : m_name(name)
{
    if (!IsLockName(name)) {
        m_why = "\"" + name + "\" is no lock's name";
        return;
    }
    if (folder.empty()) {
        TakeWindowsFolder(std::string());
        return;
    }
    // The folder the user's own, made where missing (wherever the caller
    // says), never reached through another user's link; a link as the
    // folder itself is no folder of the data.
    m_way.path = folder;
    m_way.ownFrom = folder;
    m_way.make = true;
    m_way.makeInOthers = true;
    m_way.giveBackFrom = folder;
    m_linkRefused = true;
    TakeSpot();
}

InstanceLock::InstanceLock(const std::string& name, const GuardedData& data) : m_name(name)
{
    if (!IsLockName(name)) {
        m_why = "\"" + name + "\" is no lock's name";
        return;
    }
    if (data.home.empty() || data.home[0] != '/') {
        TakeWindowsFolder(std::string());
        return;
    }
    const std::string application = Joined(data.home, data.application);
    // The application's folder (which holds the video settings) is the
    // game's own too: made private like the profile's, where it is the
    // user's and reached by its own name. Not locked.
    FolderWay own;
    own.path = application;
    own.ownFrom = data.home;
    own.make = true;
    own.giveBackFrom = application;
    WayRefusal refused;
    const HeldFolder applicationFolder = OpenFolder(own, refused);
    if (applicationFolder.IsHeld() && !applicationFolder.IsReachedByLink() && applicationFolder.IsOwn())
        MakePrivate(applicationFolder);
    m_way.path = Joined(application, data.folder);
    m_way.ownFrom = data.home;
    m_way.make = true;
    m_way.giveBackFrom = application;
    m_guarded = data.file;
    TakeSpot();
}

bool InstanceLock::FindSpot(Spot& spot, std::string& why, WayRefusal& refusal) const
{
    spot.folder = OpenFolder(m_way, refusal);
    if (!spot.folder.IsHeld()) {
        why = RefusalReason(refusal, m_way.path);
        return false;
    }
    spot.lockFile = m_name + ".lock";
    spot.file.clear();
    spot.makesFile = false;
    bool makePrivate = !spot.folder.IsReachedByLink();
    bool moved = false;
    if (!m_guarded.empty()) {
        // Where the file really lies, when a link of the user's own leads
        // elsewhere: the lock lies there, whichever way a start reaches it,
        // when the file is saved there (a file of the user's, or a name free
        // in a folder of the user's), whoever owns that folder. A folder a
        // link leads to is the user's, not the program's: it is not made
        // private.
        FilePlace where = FindFile(spot.folder, m_guarded);
        const bool ownFile = where.kind == FilePlace::Kind::File && where.facts.IsOwn();
        const bool freeName =
            where.kind == FilePlace::Kind::Missing && where.folder.IsHeld() && where.folder.IsOwn();
        if (where.fault == FilePlace::Fault::None && where.folder.IsHeld() && (ownFile || freeName)) {
            if (where.linked && !where.folder.IsSame(spot.folder)) {
                spot.folder = std::move(where.folder);
                makePrivate = false;
                moved = true;
            }
            spot.file = where.name;
            spot.makesFile = freeName;
            if (spot.file != m_guarded)
                spot.lockFile = m_name + "-" + spot.file + ".lock";
        }
    } else if (m_linkRefused && spot.folder.IsReachedByLink()) {
        // A folder given by a path whose last name is a link is no folder of
        // the data.
        spot.folder.Close();
        why = "not a folder";
        return false;
    }
    const FileFacts facts = spot.folder.GetFacts();
    if (!moved && facts.owner != geteuid()) {
        spot.folder.Close();
        why = kNotTheUsers;
        return false;
    }
    if (makePrivate && (facts.mode & 07777) != 0700 && !MakePrivate(spot.folder)) {
        why = std::string("it cannot be made private: ") + std::strerror(errno);
        spot.folder.Close();
        return false;
    }
    if (!IsWritableFileSystem(spot.folder)) {
        spot.folder.Close();
        why = std::strerror(EROFS);
        return false;
    }
    return true;
}

void InstanceLock::TakeSpot()
{
    m_withData = true;
    std::string why;
    WayRefusal refusal;
    if (!FindSpot(m_spot, why, refusal)) {
        if (refusal.kind == WayRefusal::Kind::ForeignLink && !m_guarded.empty()) {
            // The way to the program's data passes another user's link:
            // nothing there is locked or made; the program saves nothing
            // there either.
            TakeWindowsFolder(Joined(m_way.path, m_guarded));
            return;
        }
        m_why = "no folder of the user's own where the data it guards lies (" + m_way.path + ": " + why + ")";
        return;
    }
    m_folder = Joined(m_spot.folder.GetPath(), "");
    m_path = m_folder + m_spot.lockFile;
    // The windows of this process are found by the starts that find this
    // lock, and only by them (and by starts through the holder's process).
    registry::SetInstanceKey(m_path);
    m_state = State::Taken;
    TryAgain();
}

void InstanceLock::TakeWindowsFolder(const std::string& key)
{
    m_withData = false;
    const std::string folder = registry::Folder();
    if (folder.empty()) {
        m_why = "no folder private to the user (" + registry::FolderRefusals() + ")";
        return;
    }
    m_way = FolderWay();
    m_way.path = folder;
    m_way.ownFrom = folder;
    m_way.sealed = true;
    WayRefusal refusal;
    m_spot.folder = OpenFolder(m_way, refusal);
    if (!m_spot.folder.IsHeld()) {
        m_why = "no folder private to the user (" + folder + ": " + RefusalReason(refusal, folder) + ")";
        return;
    }
    m_spot.lockFile = WindowsLockName(m_name, key);
    m_folder = folder;
    m_path = m_folder + m_spot.lockFile;
    registry::SetInstanceKey(m_path);
    m_state = State::Taken;
    TryAgain();
}

int InstanceLock::LockSpot(const Spot& spot, int& descriptor, int& file, bool& madeFile, std::string& why) const
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The guarded file first, where it is one to lock (unless `file`
        // holds it already): held by another start of the user's, the lock
        // is that start's, whatever became of its lock file (a start that
        // waits never holds that file, not even for a moment, so that the
        // holder can make it again); held by another user's process, which
        // may read it, it guards nothing.
        int guarded = -1;
        bool made = false;
        // Lets go of the guarded file this try locked; an empty one it made
        // goes with it.
        const auto letGo = [&] {
            if (guarded < 0)
                return;
            struct stat info {};
            if (made && fstat(guarded, &info) == 0 && info.st_size == 0 && StillNamed(spot.folder, spot.file, guarded))
                unlinkat(spot.folder.GetDescriptor(), spot.file.c_str(), 0);
            close(guarded);
            guarded = -1;
        };
        if (!spot.file.empty() && !(file >= 0 && StillNamed(spot.folder, spot.file, file))) {
            guarded = OpenGuardedFile(spot.folder, spot.file, spot.makesFile, made);
            if (guarded >= 0 && TryLock(guarded) != 0) {
                const bool another = errno == EWOULDBLOCK && !HeldByAnotherUser(guarded);
                // Not locked here: another start's file, left as it is.
                close(guarded);
                guarded = -1;
                if (another) {
                    // Its note is read through the lock file, which only the
                    // holder makes or mends.
                    if (descriptor < 0)
                        descriptor = OpenLockFileIn(spot.folder, spot.lockFile, why, false);
                    return 0;
                }
            }
        }
        if (descriptor < 0) {
            descriptor = OpenLockFileIn(spot.folder, spot.lockFile, why);
            if (descriptor < 0) {
                letGo();
                return -1;
            }
        }
        if (TryLock(descriptor) != 0) {
            const int error = errno;
            letGo();
            if (error == EWOULDBLOCK)
                return 0;
            // A lock table that is full for now (ENOLCK) says nothing of the
            // holder: while one is listed, it is waited for as before.
            if (LockedHolder() != 0)
                return 0;
            why = "locks are not to be had in " + Joined(spot.folder.GetPath(), "") + ": " + std::strerror(error);
            return -1;
        }
        if (!StillNamed(spot.folder, spot.lockFile, descriptor)) {
            // Removed or replaced between its opening and its lock: the one
            // under the name now is the lock.
            close(descriptor);
            descriptor = -1;
            letGo();
            continue;
        }
        if (guarded >= 0) {
            file = guarded;
            madeFile = made;
        }
        return 1;
    }
    why = Joined(spot.folder.GetPath(), spot.lockFile) + ": removed again and again while it was taken";
    return -1;
}

long InstanceLock::LockedHolder() const
{
    struct stat info {};
    if (m_descriptor >= 0 && fstat(m_descriptor, &info) == 0)
        if (const long holder = detail::LockHolder(info.st_dev, info.st_ino); holder != 0)
            return holder;
    // The guarded file, whose holder is the game where its lock file went.
    if (!m_spot.file.empty() && m_spot.folder.IsHeld() &&
        fstatat(m_spot.folder.GetDescriptor(), m_spot.file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode))
        if (const long holder = detail::LockHolder(info.st_dev, info.st_ino); holder != 0)
            return holder;
    return 0;
}

InstanceLock::Holder InstanceLock::GetHolder() const
{
    Holder holder;
    if (m_state != State::Taken)
        return holder;
    holder.process = LockedHolder();
    if (holder.process == 0)
        return holder;
    // Its windows are found whatever key they were published with.
    registry::AlsoFindProcess(holder.process);
    // Where its windows are published, when it noted that: searched too
    // from now on.
    if (m_descriptor >= 0 &&
        detail::ReadNote(m_descriptor, holder.process, holder.windows, holder.unpublished, holder.unpublishedWhy,
                         holder.unseenDriver) &&
        !holder.windows.empty())
        registry::AlsoFindIn(holder.windows);
    // The state follows the command's name in parentheses, which may hold
    // anything: it is the first field after the last ')'.
    std::FILE* state = std::fopen(("/proc/" + std::to_string(holder.process) + "/stat").c_str(), "re");
    if (!state)
        return holder;
    char text[1024] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, state);
    std::fclose(state);
    text[length] = '\0';
    const char* close = std::strrchr(text, ')');
    holder.stopped = close && close[1] == ' ' && (close[2] == 'T' || close[2] == 't');
    return holder;
}

InstanceLock::~InstanceLock()
{
    Release();
    if (!m_path.empty() && registry::InstanceKey() == m_path)
        registry::SetInstanceKey(std::string());
}

bool InstanceLock::TryAgain()
{
    if (m_state != State::Taken)
        return m_state == State::Held;
    std::string why;
    int file = -1;
    bool madeFile = false;
    const int locked = LockSpot(m_spot, m_descriptor, file, madeFile, why);
    if (locked < 0) {
        m_why = why;
        Release();
        return false;
    }
    if (locked == 0)
        return false;
    m_file = file;
    m_madeFile = madeFile;
    m_state = State::Held;
    if (m_withData) {
        // No other start of the user's game writes in this folder while
        // this one runs: the saves in it need no lock of their own.
        detail::NoteFolderHeldForGood(m_spot.folder.GetDescriptor(), true);
    }
    // Where this process publishes its windows, for a start that finds the
    // lock taken and was started with other surroundings.
    const std::string windows = registry::Folder();
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    notes.descriptor = m_descriptor;
    notes.windows = windows;
    notes.held = this;
    detail::WriteNoteLocked(notes);
    return true;
}

void InstanceLock::Release()
{
    {
        detail::InstanceNotes& notes = detail::Notes();
        std::lock_guard<std::recursive_mutex> guard(notes.lock);
        if (m_descriptor >= 0 && notes.descriptor == m_descriptor) {
            // Its note goes with it: the file, the game's own, is left for
            // the next holder.
            (void)ftruncate(m_descriptor, 0);
            notes.descriptor = -1;
        }
        if (notes.held == this)
            notes.held = nullptr;
    }
    if (m_file >= 0) {
        // A guarded file this start made, and nothing was ever saved in it
        // (a start that ends before its game): it goes, as it came.
        struct stat info {};
        if (m_state == State::Held && m_madeFile && fstat(m_file, &info) == 0 && info.st_size == 0 &&
            StillNamed(m_spot.folder, m_spot.file, m_file))
            unlinkat(m_spot.folder.GetDescriptor(), m_spot.file.c_str(), 0);
        close(m_file);
    }
    m_file = -1;
    m_madeFile = false;
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
    if (m_state == State::Held && m_withData && m_spot.folder.IsHeld())
        detail::NoteFolderHeldForGood(m_spot.folder.GetDescriptor(), false);
    m_spot = Spot();
    m_state = State::Unusable;
}

void InstanceLock::Lose(const std::string& reason, const std::string& said)
{
    detail::InstanceNotes& notes = detail::Notes();
    notes.lost = true;
    notes.lostReason = reason;
    notes.descriptor = -1;
    notes.held = nullptr;
    std::fprintf(stderr, "%s: this game saves no progress from now on\n", said.c_str());
    std::fflush(stderr);
}

bool InstanceLock::Keep()
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    if (m_state != State::Held || notes.held != this)
        return false;
    if (!m_withData)
        return KeepInWindowsFolder();
    const std::string& folder = m_way.path;
    Spot now;
    std::string why;
    WayRefusal refusal;
    if (!FindSpot(now, why, refusal)) {
        if (refusal.kind == WayRefusal::Kind::Failed || (!refusal.IsRefused() && why != kNotTheUsers))
            return true; // not to be made or used now (a full or read-only disk): looked at again later
        // The way now passes another user's link or folder, or ends in a
        // folder that is not the user's: nothing there is this game's, not
        // even its note.
        why = refusal.IsRefused() ? "its path " + refusal.Text() + " now" : why + " now";
        Lose("its folder " + folder + " was removed or moved away while the game ran, and " + why,
             "The folder " + folder + " of the game's data was removed or moved away while the game ran, and " + why);
        return false;
    }
    const bool sameFolder = now.folder.IsSame(m_spot.folder);
    if (sameFolder && now.lockFile == m_spot.lockFile && StillNamed(m_spot.folder, m_spot.lockFile, m_descriptor))
        return true;
    // The folder was removed or moved away (and made again), or its lock
    // file removed: the lock is taken anew where the way leads now. Written
    // only once it is locked: never a file that another process holds.
    int descriptor = -1;
    int file = sameFolder ? m_file : -1;
    bool madeFile = m_madeFile;
    const int locked = LockSpot(now, descriptor, file, madeFile, why);
    if (locked == 0) {
        if (descriptor >= 0)
            close(descriptor);
        const std::string what = sameFolder ? "lock file " + Joined(m_folder, m_spot.lockFile) : "folder " + folder;
        Lose("another start of the game plays on it now",
             "The " + what +
                 " of the game's data was removed or moved away while the game ran, and another start of the game "
                 "holds it now");
        return false;
    }
    if (locked < 0)
        return true; // not to be had now: looked at again later
    // In place of the one before, under the same number (which the notes
    // hold).
    if (dup3(descriptor, m_descriptor, O_CLOEXEC) != m_descriptor) {
        close(descriptor);
        if (file >= 0 && file != m_file)
            close(file);
        return true;
    }
    close(descriptor);
    if (file != m_file) {
        // The guarded file where the way leads now (or none there): the one
        // before, gone with its folder, is let go.
        if (m_file >= 0)
            close(m_file);
        m_file = file;
        m_madeFile = madeFile;
    }
    detail::NoteFolderHeldForGood(m_spot.folder.GetDescriptor(), false);
    m_spot = std::move(now);
    detail::NoteFolderHeldForGood(m_spot.folder.GetDescriptor(), true);
    m_folder = Joined(m_spot.folder.GetPath(), "");
    m_path = m_folder + m_spot.lockFile;
    notes.descriptor = m_descriptor;
    detail::WriteNoteLocked(notes);
    return true;
}

bool InstanceLock::KeepInWindowsFolder()
{
    // The folder of the published windows removed or moved away (a cleaner
    // of /tmp): once the registry has made one again (its windows published
    // there anew), the lock file is made there and locked, unless another
    // start got there first.
    detail::InstanceNotes& notes = detail::Notes();
    if (!m_spot.folder.IsHeld() || notes.windows.empty() || Joined(notes.windows, "") == m_folder)
        return true;
    FolderWay way;
    way.path = notes.windows;
    way.ownFrom = notes.windows;
    way.sealed = true;
    WayRefusal refusal;
    HeldFolder folder = OpenFolder(way, refusal);
    if (!folder.IsHeld() || !folder.IsOwn())
        return true;
    std::string why;
    const int fd = OpenLockFileIn(folder, m_spot.lockFile, why);
    if (fd < 0)
        return true;
    if (TryLock(fd) != 0) {
        close(fd);
        Lose("another start of the game plays on it now",
             "The folder of the published windows was removed while the game ran, and another start of the game "
             "holds the lock " +
                 Joined(Joined(notes.windows, ""), m_spot.lockFile) + " now");
        return false;
    }
    if (m_descriptor < 0 || dup3(fd, m_descriptor, O_CLOEXEC) != m_descriptor) {
        close(fd);
        return true;
    }
    close(fd);
    m_spot.folder = std::move(folder);
    m_folder = Joined(notes.windows, "");
    m_path = m_folder + m_spot.lockFile;
    notes.descriptor = m_descriptor;
    detail::WriteNoteLocked(notes);
    return true;
}

bool InstanceLock::IsLost()
{
    return detail::Notes().lost.load();
}

std::string InstanceLock::GetLostReason()
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    return notes.lost.load() ? notes.lostReason : std::string();
}

void InstanceLock::KeepHeld()
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    if (notes.held)
        notes.held->Keep();
}

bool InstanceLock::HoldsAnotherFolderThan(const HeldFolder& folder)
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    const InstanceLock* held = notes.held;
    return held && held->m_withData && !held->m_spot.file.empty() && !held->m_spot.folder.IsSame(folder);
}

bool InstanceLock::GuardsFile(const HeldFolder& folder, const std::string& name)
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    const InstanceLock* held = notes.held;
    return held && held->m_withData && !held->m_spot.file.empty() && held->m_spot.file == name &&
           held->m_spot.folder.IsSame(folder);
}

void InstanceLock::HoldFile(int descriptor)
{
    if (descriptor < 0)
        return;
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    InstanceLock* held = notes.held;
    if (!held || !held->m_withData || held->m_spot.file.empty()) {
        close(descriptor);
        return;
    }
    // The file renamed into place carries the lock from now on; the one it
    // replaced is let go with its descriptor.
    if (held->m_file >= 0)
        close(held->m_file);
    held->m_file = descriptor;
    held->m_madeFile = false;
}

} // namespace platform::win32

namespace platform::win32_test {

void FailInstanceLockTries(int error)
{
    platform::win32::g_failedTries = error;
}

} // namespace platform::win32_test
