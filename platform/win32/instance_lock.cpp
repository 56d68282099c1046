// The lock of one instance per user, over POSIX: flock on the folder of the
// user's data it guards (held open, reached one step at a time), and on a
// file in it that holds the holder's note; else on a file in the user's
// private folder of published windows. Its holder is found in /proc/locks.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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

// The error the next tries to lock fail with, set by a test (0: none), and
// whether only the tries on a folder fail so.
std::atomic<int> g_failedTries{0};
std::atomic<bool> g_failedFolderTriesOnly{false};

// One try to lock the descriptor's file (a folder or the lock file).
int TryLock(int descriptor)
{
    if (const int error = g_failedTries.load()) {
        struct stat info {};
        if (!g_failedFolderTriesOnly.load() || (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode))) {
            errno = error;
            return -1;
        }
    }
    int result;
    do
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result;
}

// Whether the lock on what the descriptor is open on is held by a process
// of another user (one that may read a folder of the user's may lock it).
bool HeldByAnotherUser(int descriptor)
{
    struct stat info {};
    if (fstat(descriptor, &info) != 0)
        return false;
    const long holder = detail::LockHolder(info.st_dev, info.st_ino);
    return holder != 0 && !detail::RunsAsThisUser(holder);
}

// The lock file of that name in the folder, opened for reading and writing
// when it is a file of the user's own (made where missing); else -1, with
// errno 0 where something else lies there.
int OpenLockFileIn(const HeldFolder& folder, const std::string& name)
{
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = openat(folder.GetDescriptor(), name.c_str(), kFlags, 0600);
    // A lock file of the user's own that an earlier start made under an odd
    // umask (0400, 000) is that lock still, perhaps held: its owner gets to
    // read and write it again, and it is never replaced for that.
    if (fd < 0 && errno == EACCES && GiveOwnerItsFileIn(folder, name))
        fd = openat(folder.GetDescriptor(), name.c_str(), kFlags, 0600);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) {
        // Made now: readable by the user's other starts, whatever the umask took.
        if ((info.st_mode & 0600) != 0600)
            (void)fchmod(fd, (info.st_mode & 07777) | 0600);
        return fd;
    }
    close(fd);
    errno = 0;
    return -1;
}

// What lies under the lock file's name and is no lock file goes: a folder
// is kept, aside, with whatever it holds; a link goes, not what it points to.
void PutAsideWhatIsNoLockFile(const HeldFolder& folder, const std::string& name)
{
    struct stat info {};
    const int at = folder.GetDescriptor();
    if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        const std::string aside = name + ".bad-" + std::to_string(getpid());
        if (unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0)
            renameat(at, name.c_str(), at, aside.c_str());
    } else {
        unlinkat(at, name.c_str(), 0);
    }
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

} // namespace

InstanceLock::InstanceLock(const std::string& name, const std::string& folder)
    : InstanceLock(name, folder.empty() ? std::vector<std::string>() : std::vector<std::string>{folder})
{}

InstanceLock::InstanceLock(const std::string& name, const std::vector<std::string>& folders) : m_name(name)
{
    if (name.empty() || name.find('/') != std::string::npos) {
        m_why = "\"" + name + "\" is no lock's name";
        return;
    }
    if (folders.empty()) {
        TakeWindowsFolder();
        return;
    }
    // Each folder the user's own, made where missing (wherever the caller
    // says), never reached through another user's link; a link as the
    // folder itself is no folder of the data.
    std::vector<Place> places;
    for (const std::string& folder : folders) {
        Place place;
        place.way.path = folder;
        place.way.ownFrom = folder;
        place.way.make = true;
        place.way.makeInOthers = true;
        place.way.giveBackFrom = folder;
        place.linkRefused = true;
        places.push_back(std::move(place));
    }
    TakePlaces(std::move(places));
}

InstanceLock::InstanceLock(const std::string& name, const GuardedData& data) : m_name(name)
{
    if (name.empty() || name.find('/') != std::string::npos) {
        m_why = "\"" + name + "\" is no lock's name";
        return;
    }
    if (data.home.empty() || data.home[0] != '/') {
        TakeWindowsFolder();
        return;
    }
    const std::string application = Joined(data.home, data.application);
    Place file;
    file.way.path = Joined(application, data.folder);
    file.way.ownFrom = data.home;
    file.way.make = true;
    file.way.giveBackFrom = application;
    file.file = data.file;
    Place beside;
    beside.way.path = application;
    beside.way.ownFrom = data.home;
    beside.way.make = true;
    beside.way.giveBackFrom = application;
    std::vector<Place> places;
    places.push_back(std::move(file));
    places.push_back(std::move(beside));
    TakePlaces(std::move(places));
}

bool InstanceLock::OpenPlace(Place& place, std::string& why, WayRefusal& refusal)
{
    place.folder = OpenFolder(place.way, refusal);
    if (!place.folder.IsHeld()) {
        why = RefusalReason(refusal, place.way.path);
        return false;
    }
    place.makePrivate = !place.folder.IsReachedByLink();
    if (!place.file.empty()) {
        // Where the file really lies, when a link of the user's own leads
        // elsewhere: that folder is the lock, whichever way a start reaches
        // it. A folder a link leads to is the user's, not the program's: it
        // is not made private.
        FilePlace where = FindFile(place.folder, place.file);
        if (where.linked && where.fault == FilePlace::Fault::None && where.folder.IsHeld() &&
            !where.folder.IsSame(place.folder) &&
            (where.kind == FilePlace::Kind::File || (where.kind == FilePlace::Kind::Missing && where.folder.IsOwn()))) {
            place.folder = std::move(where.folder);
            place.makePrivate = false;
        }
    } else if (place.folder.IsReachedByLink() && place.linkRefused) {
        // A folder given by a path whose last name is a link is no folder of
        // the data.
        place.folder.Close();
        why = "not a folder";
        return false;
    }
    const FileFacts facts = place.folder.GetFacts();
    if (facts.owner != geteuid()) {
        place.folder.Close();
        why = kNotTheUsers;
        return false;
    }
    if (place.makePrivate && (facts.mode & 07777) != 0700 && !MakePrivate(place.folder)) {
        why = std::string("it cannot be made private: ") + std::strerror(errno);
        place.folder.Close();
        return false;
    }
    if (!IsWritableFileSystem(place.folder)) {
        place.folder.Close();
        why = std::strerror(EROFS);
        return false;
    }
    return true;
}

void InstanceLock::TakePlaces(std::vector<Place> places)
{
    m_withData = true;
    std::string refusals;
    bool foreignLink = false;
    for (Place& place : places) {
        std::string why;
        WayRefusal refusal;
        const bool usable = OpenPlace(place, why, refusal);
        foreignLink = foreignLink || refusal.kind == WayRefusal::Kind::ForeignLink;
        if (usable) {
            // The first one is the lock; the later ones are locked beside it.
            m_places.push_back(std::move(place));
        } else if (m_places.empty()) {
            refusals += (refusals.empty() ? "" : "; ") + place.way.path + ": " + why;
        }
    }
    if (foreignLink && !places.empty() && !places[0].file.empty()) {
        // The way to the program's data passes another user's link: nothing
        // there is locked or made; the program saves nothing there either.
        m_places.clear();
        m_withData = false;
        TakeWindowsFolder();
        return;
    }
    if (m_places.empty()) {
        m_why = "no folder of the user's own where the data it guards lies (" + refusals + ")";
        return;
    }
    m_guardsFile = !m_places[0].file.empty();
    m_folder = Joined(m_places[0].folder.GetPath(), "");
    m_path = m_folder + m_name + ".lock";
    // The windows of this process are found by the starts that find this
    // lock, and only by them (and by starts through the holder's process).
    registry::SetInstanceKey(m_path);
    m_state = State::Taken;
    TryAgain();
}

void InstanceLock::TakeWindowsFolder()
{
    m_withData = false;
    m_fileOnly = true;
    const std::string folder = registry::Folder();
    if (folder.empty()) {
        m_why = "no folder private to the user (" + registry::FolderRefusals() + ")";
        return;
    }
    Place place;
    place.way.path = folder;
    place.way.ownFrom = folder;
    place.way.sealed = true;
    WayRefusal refusal;
    place.folder = OpenFolder(place.way, refusal);
    if (!place.folder.IsHeld()) {
        m_why = "no folder private to the user (" + folder + ": " + RefusalReason(refusal, folder) + ")";
        return;
    }
    m_places.push_back(std::move(place));
    m_folder = folder;
    m_path = m_folder + m_name + ".lock";
    // The windows of this process are found by the starts that find this
    // lock, and only by them (and by starts through the holder's process).
    registry::SetInstanceKey(m_path);
    std::string why;
    m_descriptor = OpenTheLockFile(why, false);
    if (m_descriptor < 0) {
        m_why = why;
        m_places.clear();
        return;
    }
    m_state = State::Taken;
    TryAgain();
}

int InstanceLock::OpenTheLockFile(std::string& why, bool folderHeld)
{
    const HeldFolder& folder = m_places[0].folder;
    const std::string name = m_name + ".lock";
    const std::string path = Joined(folder.GetPath(), name);
    int fd = OpenLockFileIn(folder, name);
    if (fd >= 0)
        return fd;
    if (folderHeld) {
        // The caller holds the folder's lock: no other start replaces the
        // file meanwhile.
        PutAsideWhatIsNoLockFile(folder, name);
        fd = OpenLockFileIn(folder, name);
        if (fd < 0)
            why = path + ": " + (errno ? std::strerror(errno) : "not a file of the user's own");
        return fd;
    }
    // Something else lies under its name (a link, a folder, a FIFO, a file
    // of another user's): it is put out of the way under the folder's own
    // lock, so that of two starts only one replaces it, and only while it
    // is still no lock file (the other then opens the new one). Held only
    // for a moment by a start that replaces the file: waited for a bounded
    // while (a start stopped right then must not hold up others).
    const int locking = openat(folder.GetDescriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (locking < 0) {
        why = folder.GetPath() + ": " + std::strerror(errno);
        return -1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (flock(locking, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= end) {
            why = folder.GetPath() + ": its lock is not to be had";
            close(locking);
            return -1;
        }
        usleep(10000);
    }
    fd = OpenLockFileIn(folder, name);
    if (fd < 0) {
        PutAsideWhatIsNoLockFile(folder, name);
        fd = OpenLockFileIn(folder, name);
        if (fd < 0)
            why = path + ": " + (errno ? std::strerror(errno) : "not a file of the user's own");
    }
    close(locking); // lets go of the folder's lock
    return fd;
}

long InstanceLock::LockedHolder() const
{
    struct stat info {};
    if (!m_places.empty() && fstat(m_places[0].folder.GetDescriptor(), &info) == 0)
        if (const long holder = detail::LockHolder(info.st_dev, info.st_ino); holder != 0)
            return holder;
    if (m_descriptor >= 0 && fstat(m_descriptor, &info) == 0)
        if (const long holder = detail::LockHolder(info.st_dev, info.st_ino); holder != 0)
            return holder;
    for (std::size_t i = 1; i < m_places.size(); ++i)
        if (fstat(m_places[i].folder.GetDescriptor(), &info) == 0)
            if (const long holder = detail::LockHolder(info.st_dev, info.st_ino); holder != 0)
                return holder;
    return 0;
}

bool InstanceLock::LockBeside()
{
    for (std::size_t i = 1; i < m_places.size(); ++i) {
        Place& place = m_places[i];
        int result;
        do
            result = flock(place.folder.GetDescriptor(), LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        place.locked = result == 0;
        if (result == 0 || errno != EWOULDBLOCK || HeldByAnotherUser(place.folder.GetDescriptor()))
            continue; // a folder that cannot be locked at all, or only by others, guards nothing
        UnlockBeside();
        return false;
    }
    return true;
}

void InstanceLock::UnlockBeside()
{
    for (std::size_t i = 1; i < m_places.size(); ++i) {
        if (m_places[i].locked)
            flock(m_places[i].folder.GetDescriptor(), LOCK_UN);
        m_places[i].locked = false;
    }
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
    // from now on. Where the folder is locked, the note lies in the file
    // beside, read only while it is a file of the user's own.
    int note = m_descriptor;
    if (note < 0 && !m_places.empty()) {
        note = openat(m_places[0].folder.GetDescriptor(), (m_name + ".lock").c_str(),
                      O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat noteInfo {};
        if (note >= 0 && (fstat(note, &noteInfo) != 0 || !S_ISREG(noteInfo.st_mode) || noteInfo.st_uid != geteuid())) {
            close(note);
            note = -1;
        }
    }
    if (note >= 0 &&
        detail::ReadNote(note, holder.process, holder.windows, holder.unpublished, holder.unpublishedWhy,
                 holder.unseenDriver) &&
        !holder.windows.empty())
        registry::AlsoFindIn(holder.windows);
    if (note >= 0 && note != m_descriptor)
        close(note);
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
    const int folder = m_places[0].folder.GetDescriptor();
    if (!m_fileOnly) {
        const int result = TryLock(folder);
        if (result != 0 && errno == EWOULDBLOCK && HeldByAnotherUser(folder)) {
            // Another user's process, which opened the folder while others
            // could read it, is no game of this user's: the lock file in it
            // alone (private to the user) is the lock then, for every start
            // of the user that finds the folder held so. The folders stay
            // held, and the ones beside are locked all the same.
            m_fileOnly = true;
            return TryAgain();
        }
        if (result != 0 && errno != EWOULDBLOCK) {
            // A lock table that is full for now (ENOLCK) says nothing of the
            // holder: while one is listed, it is waited for as before.
            // Without one, a file system that locks files only (NFS locks a
            // file open for writing, never a folder): the lock file alone,
            // as every start there does.
            if (LockedHolder() != 0)
                return false;
            m_fileOnly = true;
            return TryAgain();
        }
        if (result != 0)
            return false;
        // The folder is this process's: its lock file, which holds the note,
        // is made (or put right) now, and locked too, as a start of an
        // earlier version looks for it there.
        std::string why;
        m_descriptor = OpenTheLockFile(why, true);
        if (m_descriptor >= 0 && flock(m_descriptor, LOCK_EX | LOCK_NB) != 0) {
            close(m_descriptor);
            m_descriptor = -1;
            flock(folder, LOCK_UN);
            return false; // held by another start through the file alone
        }
        if (!LockBeside()) {
            // Held by another start through a folder beside (one of an
            // earlier version, which locked the application's folder).
            if (m_descriptor >= 0)
                close(m_descriptor);
            m_descriptor = -1;
            flock(folder, LOCK_UN);
            return false;
        }
        // Without its file the lock holds all the same; only the note is
        // missing, and a second start goes by the windows alone.
    } else {
        if (m_descriptor < 0) {
            std::string why;
            m_descriptor = OpenTheLockFile(why, false);
            if (m_descriptor < 0) {
                m_why = why;
                Release();
                return false;
            }
        }
        const int result = TryLock(m_descriptor);
        if (result != 0 && errno == EWOULDBLOCK)
            return false;
        if (result != 0) {
            const int error = errno;
            if (LockedHolder() != 0)
                return false;
            m_why = "locks are not to be had in " + m_folder + ": " + std::strerror(error);
            Release();
            return false;
        }
        if (!LockBeside()) {
            flock(m_descriptor, LOCK_UN);
            return false;
        }
    }
    m_state = State::Held;
    if (m_withData) {
        // No other start of the user's game writes in these folders while
        // this one runs: the saves in them need no lock of their own.
        detail::NoteFolderHeldForGood(folder, true);
        for (std::size_t i = 1; i < m_places.size(); ++i)
            if (m_places[i].locked)
                detail::NoteFolderHeldForGood(m_places[i].folder.GetDescriptor(), true);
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
            // Its note goes with it: the file is left for the next holder.
            (void)ftruncate(m_descriptor, 0);
            notes.descriptor = -1;
        }
        if (notes.held == this)
            notes.held = nullptr;
    }
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
    if (m_state == State::Held && m_withData)
        for (const Place& place : m_places)
            detail::NoteFolderHeldForGood(place.folder.GetDescriptor(), false);
    m_places.clear();
    m_state = State::Unusable;
}

InstanceLock::Retaken InstanceLock::Retake(Place& place, bool first, std::string& why)
{
    Place now;
    now.way = place.way;
    now.file = place.file;
    now.linkRefused = place.linkRefused;
    WayRefusal refusal;
    std::string reason;
    const bool usable = OpenPlace(now, reason, refusal);
    if (!now.folder.IsHeld() && refusal.kind == WayRefusal::Kind::Failed) {
        // Not to be made now (a full or read-only disk): the folder held
        // stays the lock, and the next look tries again.
        return Retaken::NotMade;
    }
    if (usable && now.folder.IsSame(place.folder))
        return Retaken::InPlace;
    if (!usable && (refusal.IsRefused() || reason == kNotTheUsers)) {
        // The way now passes another user's link or folder, or ends in a
        // folder that is not the user's: nothing there is this game's.
        why = refusal.IsRefused() ? "its path " + refusal.Text() + " now" : reason + " now";
        return Retaken::Refused;
    }
    if (!usable)
        return Retaken::NotMade; // not to be used now (read-only, say): looked at again later
    // Another folder at the path: the held one was removed or moved away.
    const int fd = now.folder.GetDescriptor();
    if (!first || !m_fileOnly) {
        int result;
        do
            result = flock(fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        if (result != 0 && errno == EWOULDBLOCK && HeldByAnotherUser(fd)) {
            // Locked by another user's process: beside, it guards nothing;
            // the first one's lock file is the lock from now on.
            if (first)
                m_fileOnly = true;
        } else if (result != 0 && errno == EWOULDBLOCK) {
            why = "another start of the game holds it now";
            return Retaken::HeldElsewhere;
        }
        if (!first)
            place.locked = result == 0;
    }
    detail::NoteFolderHeldForGood(place.folder.GetDescriptor(), false);
    place.folder = std::move(now.folder);
    place.makePrivate = now.makePrivate;
    if (first || place.locked)
        detail::NoteFolderHeldForGood(place.folder.GetDescriptor(), true);
    return Retaken::Again;
}

bool InstanceLock::Keep()
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    if (m_state != State::Held || notes.held != this)
        return false;
    if (!m_withData)
        return KeepInWindowsFolder();
    std::string why;
    bool firstAgain = false;
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const std::string folder = m_places[i].way.path;
        const Retaken retaken = Retake(m_places[i], i == 0, why);
        if (retaken == Retaken::HeldElsewhere || retaken == Retaken::Refused) {
            // Another start made the folder again first and plays on the
            // data now, or the data's way is no longer the user's alone:
            // this process writes there no more, not even its note.
            notes.lost = true;
            notes.lostReason = retaken == Retaken::HeldElsewhere
                                   ? "another start of the game plays on it now"
                                   : "its folder " + folder + " was removed or moved away while the game ran, and " + why;
            notes.descriptor = -1;
            notes.held = nullptr;
            std::fprintf(stderr,
                         "The folder %s of the game's data was removed or moved away while the game ran, and %s: "
                         "this game saves no progress from now on\n",
                         folder.c_str(), why.c_str());
            std::fflush(stderr);
            return false;
        }
        firstAgain = firstAgain || (i == 0 && retaken == Retaken::Again);
    }
    // The lock file, which holds the note: made again with its folder, or
    // removed alone. Written only once it is locked: never a file that
    // another process holds.
    struct stat info {};
    if (!firstAgain && m_descriptor >= 0 && fstat(m_descriptor, &info) == 0 && info.st_nlink != 0)
        return true;
    m_folder = Joined(m_places[0].folder.GetPath(), "");
    m_path = m_folder + m_name + ".lock";
    int fd = OpenTheLockFile(why, !m_fileOnly);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        fd = -1;
        if (m_fileOnly) {
            // The file alone is the lock, and another start holds it now.
            notes.lost = true;
            notes.lostReason = "another start of the game plays on it now";
            notes.descriptor = -1;
            notes.held = nullptr;
            const std::string what = firstAgain ? "folder " + m_places[0].way.path : "lock file " + m_path;
            std::fprintf(stderr,
                         "The %s of the game's data was removed or moved away while the game ran, and another start "
                         "of the game holds it now: this game saves no progress from now on\n",
                         what.c_str());
            std::fflush(stderr);
            return false;
        }
    }
    if (fd < 0)
        return true;
    if (m_descriptor >= 0) {
        // In place of the removed one, under the same number.
        if (dup3(fd, m_descriptor, O_CLOEXEC) != m_descriptor) {
            close(fd);
            return true;
        }
        close(fd);
    } else {
        m_descriptor = fd;
    }
    notes.descriptor = m_descriptor;
    detail::WriteNoteLocked(notes);
    return true;
}

bool InstanceLock::KeepInWindowsFolder()
{
    // The folder of the published windows removed (a cleaner of /tmp): once
    // the registry has made one again (its windows published there anew),
    // the lock file is made there and locked, unless another start got there
    // first.
    detail::InstanceNotes& notes = detail::Notes();
    if (m_places.empty() || !m_places[0].folder.IsRemoved() || notes.windows.empty())
        return true;
    Place place;
    place.way.path = notes.windows;
    place.way.ownFrom = notes.windows;
    place.way.sealed = true;
    WayRefusal refusal;
    place.folder = OpenFolder(place.way, refusal);
    if (!place.folder.IsHeld() || !place.folder.IsOwn())
        return true;
    m_places[0] = std::move(place);
    m_folder = notes.windows;
    m_path = m_folder + m_name + ".lock";
    std::string why;
    const int fd = OpenTheLockFile(why, false);
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        notes.lost = true;
        notes.lostReason = "another start of the game plays on it now";
        notes.descriptor = -1;
        notes.held = nullptr;
        std::fprintf(stderr,
                     "The folder of the published windows was removed while the game ran, and another start of the "
                     "game holds the lock %s now: this game saves no progress from now on\n",
                     m_path.c_str());
        std::fflush(stderr);
        return false;
    }
    if (m_descriptor < 0 || dup3(fd, m_descriptor, O_CLOEXEC) != m_descriptor) {
        close(fd);
        return true;
    }
    close(fd);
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
    return held && held->m_withData && held->m_guardsFile && !held->m_places.empty() &&
           !held->m_places[0].folder.IsSame(folder);
}

} // namespace platform::win32

namespace platform::win32_test {

void FailInstanceLockTries(int error, bool foldersOnly)
{
    platform::win32::g_failedFolderTriesOnly = foldersOnly;
    platform::win32::g_failedTries = error;
}

} // namespace platform::win32_test
