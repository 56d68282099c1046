// Held folders over POSIX: each step of a way opened from the folder before
// it (openat with O_PATH | O_NOFOLLOW), judged by fstat on what was opened,
// and every later use made through the descriptor.
#include "platform/win32/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace platform::win32 {

namespace {

// Links followed on one way at most, as the system follows them (ELOOP).
constexpr int kMostLinks = 40;

bool IsTrusted(uid_t owner)
{
    return owner == geteuid() || owner == 0;
}

FileFacts FactsOf(const struct stat& info)
{
    FileFacts facts;
    facts.device = static_cast<std::uint64_t>(info.st_dev);
    facts.inode = static_cast<std::uint64_t>(info.st_ino);
    facts.mode = static_cast<unsigned>(info.st_mode);
    facts.owner = static_cast<unsigned>(info.st_uid);
    facts.group = static_cast<unsigned>(info.st_gid);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return facts;
}

void CloseIfOpen(int descriptor)
{
    if (descriptor >= 0)
        close(descriptor);
}

// The names of a path, in order ("/a//b/" gives "a" and "b").
std::vector<std::string> Names(const std::string& path)
{
    std::vector<std::string> names;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at)
            names.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return names;
}

// The index of the first name of `path` that lies at or below `folder` (a
// folder of the path: its names begin the path's), or the count of the
// path's names when `folder` is "" or no folder of the path.
std::size_t FirstNameFrom(const std::string& path, const std::string& folder)
{
    const std::vector<std::string> names = Names(path);
    if (folder.empty() || (folder[0] == '/') != (!path.empty() && path[0] == '/'))
        return names.size();
    const std::vector<std::string> above = Names(folder);
    if (above.size() > names.size() || !std::equal(above.begin(), above.end(), names.begin()))
        return names.size();
    // The folder itself is judged with those below it ("/" judges all).
    return above.empty() ? 0 : above.size() - 1;
}

std::string Joined(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FolderOfText(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Changes the permissions of what the descriptor (O_PATH or not) is open on:
// through /proc, which leads to that very file; else, where there is no
// /proc, by the name in its folder, never through a link, and only while the
// name still leads to the file held.
bool ChangeMode(int descriptor, int folder, const std::string& name, mode_t mode)
{
    if (fchmod(descriptor, mode) == 0)
        return true;
    const std::string named = "/proc/self/fd/" + std::to_string(descriptor);
    if (chmod(named.c_str(), mode) == 0)
        return true;
    struct stat held {};
    struct stat there {};
    if (folder < 0 || fstat(descriptor, &held) != 0 ||
        fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || held.st_ino != there.st_ino ||
        held.st_dev != there.st_dev)
        return false;
    return fchmodat(folder, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether no other user than the process's and root may rename or remove
// what the folder holds: its owner is one of them, and no one else may write
// to it but under the sticky bit (which keeps their hands off others' names).
bool IsSealed(const struct stat& info)
{
    return IsTrusted(info.st_uid) && (!(info.st_mode & (S_IWGRP | S_IWOTH)) || (info.st_mode & S_ISVTX));
}

// One name of the way still to take.
struct Step {
    std::string name;
    bool judged = false;   // the folder it leads to must be the user's own or root's
    bool giveBack = false; // the owner gets its permissions back there
    bool made = true;      // made where missing (when the way makes folders)
    bool last = false;     // the last name of the path as given
};

// The steps of a path, the next one last.
std::vector<Step> Steps(const std::string& path, std::size_t judgedFrom, std::size_t giveBackFrom,
                        std::size_t madeFrom)
{
    const std::vector<std::string> names = Names(path);
    std::vector<Step> steps;
    for (std::size_t i = names.size(); i-- > 0;)
        steps.push_back({names[i], i >= judgedFrom, i >= giveBackFrom, i >= madeFrom, i + 1 == names.size()});
    return steps;
}

struct WalkRules {
    bool sealed = false;
    bool make = false;
    bool makeInOthers = false;
    bool judgeMissing = false;
};

// Walks the steps from `start` (taken over: closed by the walk), `text`
// the start's path: the folder they lead to (O_PATH), or -1 with why in
// `refusal`. `links` counts the links followed (across walks of one way);
// `lastLinked` tells whether the path's last name was a link.
int Walk(int start, std::string& text, std::vector<Step> steps, const WalkRules& rules, WayRefusal& refusal,
         int& links, bool& lastLinked)
{
    int current = start;
    // The first folder of another user where one of the user's own or
    // root's was asked for: named once the rest of the way is known, unless
    // a link of another user comes after it.
    std::string foreignAt;
    const auto fail = [&](WayRefusal::Kind kind, const std::string& at, int error, bool making) {
        const bool pastForeign = !foreignAt.empty() && kind != WayRefusal::Kind::ForeignLink;
        refusal.kind = pastForeign ? WayRefusal::Kind::ForeignFolder : kind;
        refusal.at = pastForeign ? foreignAt : at;
        refusal.error = pastForeign ? 0 : error;
        refusal.making = !pastForeign && making;
        CloseIfOpen(current);
        return -1;
    };
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        if (rules.sealed && step.name != ".") {
            // What the folder holds goes on the way: no other user may
            // rename it.
            struct stat info {};
            if (fstat(current, &info) != 0)
                return fail(WayRefusal::Kind::Failed, text, errno, false);
            if (!IsSealed(info))
                return fail(WayRefusal::Kind::Open, text.empty() ? "." : text, 0, false);
        }
        const std::string next = step.name == ".." ? FolderOfText(text.empty() ? "." : text)
                                 : step.name == "." ? text
                                                    : Joined(text, step.name);
        int fd = -1;
        bool made = false;
        if (step.name == ".") {
            fd = fcntl(current, F_DUPFD_CLOEXEC, 0);
        } else {
            fd = openat(current, step.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT && rules.make && step.made && step.name != ".." && foreignAt.empty()) {
                struct stat parent {};
                if (fstat(current, &parent) != 0)
                    return fail(WayRefusal::Kind::Failed, text, errno, false);
                if (!rules.makeInOthers && !IsTrusted(parent.st_uid))
                    return fail(WayRefusal::Kind::ForeignFolder, text, 0, false);
                if (mkdirat(current, step.name.c_str(), 0700) == 0)
                    made = true;
                else if (errno != EEXIST)
                    return fail(WayRefusal::Kind::Failed, next, errno, true);
                fd = openat(current, step.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            }
        }
        if (fd < 0 && errno == ENOENT && !rules.make && rules.judgeMissing && step.made && !rules.makeInOthers &&
            foreignAt.empty()) {
            // Missing, and never to be made: it would lie in a folder of
            // another user.
            struct stat parent {};
            if (fstat(current, &parent) == 0 && !IsTrusted(parent.st_uid))
                return fail(WayRefusal::Kind::ForeignFolder, text, 0, false);
            errno = ENOENT;
        }
        if (fd < 0) {
            const int error = errno;
            // A folder that may not be searched is the one at fault.
            return fail(WayRefusal::Kind::Failed, error == EACCES ? (text.empty() ? "." : text) : next, error, false);
        }
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            close(fd);
            return fail(WayRefusal::Kind::Failed, next, error, false);
        }
        if (S_ISLNK(info.st_mode)) {
            if (!IsTrusted(info.st_uid)) {
                close(fd);
                return fail(WayRefusal::Kind::ForeignLink, next, 0, false);
            }
            if (++links > kMostLinks) {
                close(fd);
                return fail(WayRefusal::Kind::Failed, next, ELOOP, false);
            }
            // Read through its own descriptor: the very link judged.
            std::string target(4096, '\0');
            const ssize_t length = readlinkat(fd, "", target.data(), target.size());
            const int error = errno;
            close(fd);
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
                return fail(WayRefusal::Kind::Failed, next, length < 0 ? error : ENAMETOOLONG, false);
            target.resize(static_cast<std::size_t>(length));
            if (step.last)
                lastLinked = true;
            std::vector<std::string> names = Names(target);
            if (names.empty())
                names.push_back("."); // "/": the root itself
            // Its last name takes the step's place (and how it is judged).
            for (std::size_t i = names.size(); i-- > 0;) {
                const bool end = i + 1 == names.size();
                steps.push_back({names[i], end && step.judged, end && step.giveBack, step.made, false});
            }
            if (target[0] == '/') {
                const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0)
                    return fail(WayRefusal::Kind::Failed, "/", errno, false);
                close(current);
                current = root;
                text = "/";
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            close(fd);
            return fail(WayRefusal::Kind::Failed, next, ENOTDIR, made);
        }
        if (made) {
            // Made now: the process's own (else another user put one there
            // meanwhile), and usable by its owner whatever the umask took.
            if (info.st_uid != geteuid()) {
                close(fd);
                return fail(WayRefusal::Kind::ForeignFolder, next, 0, false);
            }
            if ((info.st_mode & 07777) != 0700)
                ChangeMode(fd, current, step.name, 0700);
        } else if (step.judged && !IsTrusted(info.st_uid) && foreignAt.empty()) {
            // Named once the rest of the way is known: a link of another
            // user after it says more.
            foreignAt = next;
        } else if (step.giveBack && foreignAt.empty() && info.st_uid == geteuid() &&
                   (info.st_mode & S_IRWXU) != S_IRWXU) {
            ChangeMode(fd, current, step.name, (info.st_mode & 07777) | S_IRWXU);
        }
        close(current);
        current = fd;
        text = next;
    }
    if (!foreignAt.empty())
        return fail(WayRefusal::Kind::ForeignFolder, foreignAt, 0, false);
    return current;
}

// The folder the way starts from: "/" for an absolute path, else the working
// folder; its text ("/", or "" for the working folder, whose names are
// joined without a folder before them).
int WayStart(const std::string& path, std::string& text)
{
    const bool absolute = !path.empty() && path[0] == '/';
    text = absolute ? "/" : "";
    return open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The descriptor of a held folder from its O_PATH one: open for reading
// where it may be read (the same folder: "." of it).
int ReadingDescriptor(int place)
{
    const int reading = openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (reading < 0)
        return place;
    close(place);
    return reading;
}

// The path the links from `path` lead to, followed by their texts (for
// messages only: nothing is opened through it).
std::string LinkChainText(std::string path)
{
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(4096, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target[0] == '/' ? target : FolderOfText(path) + "/" + target;
    }
    return path;
}

unsigned TemporaryDigits()
{
    static std::random_device random;
    return static_cast<unsigned>(random());
}

} // namespace

bool FileFacts::IsFile() const
{
    return S_ISREG(mode);
}

bool FileFacts::IsFolder() const
{
    return S_ISDIR(mode);
}

bool FileFacts::IsLink() const
{
    return S_ISLNK(mode);
}

bool FileFacts::IsOwn() const
{
    return owner == static_cast<unsigned>(geteuid());
}

HeldFolder::HeldFolder(int descriptor, std::string path) : m_descriptor(descriptor), m_path(std::move(path)) {}

HeldFolder::~HeldFolder()
{
    Close();
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : m_descriptor(other.m_descriptor), m_path(std::move(other.m_path)), m_reachedByLink(other.m_reachedByLink)
{
    other.m_descriptor = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    if (this != &other) {
        Close();
        m_descriptor = other.m_descriptor;
        m_path = std::move(other.m_path);
        m_reachedByLink = other.m_reachedByLink;
        other.m_descriptor = -1;
    }
    return *this;
}

void HeldFolder::Close()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
}

int HeldFolder::Release()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

FileFacts HeldFolder::GetFacts() const
{
    struct stat info {};
    return m_descriptor >= 0 && fstat(m_descriptor, &info) == 0 ? FactsOf(info) : FileFacts();
}

bool HeldFolder::IsOwn() const
{
    struct stat info {};
    return m_descriptor >= 0 && fstat(m_descriptor, &info) == 0 && info.st_uid == geteuid();
}

bool HeldFolder::IsSame(const HeldFolder& other) const
{
    return IsHeld() && other.IsHeld() && GetFacts().Same(other.GetFacts());
}

HeldFolder HeldFolder::Duplicate() const
{
    HeldFolder copy(m_descriptor >= 0 ? fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0) : -1, m_path);
    copy.m_reachedByLink = m_reachedByLink;
    return copy;
}

std::string WayRefusal::Text() const
{
    switch (kind) {
    case Kind::None:
        return std::string();
    case Kind::ForeignLink:
        return "is reached through " + at + ", a link of another user";
    case Kind::ForeignFolder:
        return "lies in " + at + ", a folder of another user";
    case Kind::Open:
        return "is reached through " + at + ", which another user may change";
    case Kind::Failed:
        break;
    }
    return at + ": " + std::strerror(error);
}

HeldFolder OpenFolder(const FolderWay& way, WayRefusal& refusal)
{
    refusal = WayRefusal();
    std::string text;
    const int start = WayStart(way.path, text);
    if (start < 0) {
        refusal.kind = WayRefusal::Kind::Failed;
        refusal.at = way.path.empty() || way.path[0] != '/' ? "." : "/";
        refusal.error = errno;
        return HeldFolder();
    }
    const std::size_t names = Names(way.path).size();
    const std::size_t judgedFrom = way.ownFrom.empty() ? names : FirstNameFrom(way.path, way.ownFrom);
    const std::size_t giveBackFrom = way.giveBackFrom.empty() ? names : FirstNameFrom(way.path, way.giveBackFrom);
    WalkRules rules;
    rules.sealed = way.sealed;
    rules.make = way.make;
    rules.makeInOthers = way.makeInOthers;
    rules.judgeMissing = way.judgeMissing;
    int links = 0;
    bool lastLinked = false;
    const std::size_t madeFrom = way.makeFrom.empty() ? 0 : FirstNameFrom(way.path, way.makeFrom);
    const int place =
        Walk(start, text, Steps(way.path, judgedFrom, giveBackFrom, madeFrom), rules, refusal, links, lastLinked);
    if (place < 0)
        return HeldFolder();
    HeldFolder held(ReadingDescriptor(place), way.path);
    held.SetReachedByLink(lastLinked);
    return held;
}

FilePlace FindFile(const HeldFolder& folder, const std::string& name)
{
    FilePlace place;
    place.folder = folder.Duplicate();
    place.name = name;
    place.path = Joined(folder.GetPath(), name);
    int links = 0;
    for (;;) {
        const int fd = openat(place.folder.GetDescriptor(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) {
                place.fault = FilePlace::Fault::Failed;
                place.error = errno;
            }
            place.kind = FilePlace::Kind::Missing;
            return place;
        }
        struct stat info {};
        const bool known = fstat(fd, &info) == 0;
        const int error = errno;
        if (!known || !S_ISLNK(info.st_mode)) {
            close(fd);
            if (!known) {
                place.fault = FilePlace::Fault::Failed;
                place.error = error;
                return place;
            }
            place.facts = FactsOf(info);
            place.kind = S_ISREG(info.st_mode)   ? FilePlace::Kind::File
                         : S_ISDIR(info.st_mode) ? FilePlace::Kind::Folder
                                                 : FilePlace::Kind::Other;
            return place;
        }
        place.linked = true;
        // Only the user's own link is followed to the profile (root's too
        // for root): another user's may point at any file of the user's.
        if (info.st_uid != geteuid()) {
            close(fd);
            place.fault = FilePlace::Fault::ForeignLink;
            place.path = LinkChainText(place.path);
            return place;
        }
        std::string target(4096, '\0');
        const ssize_t length = readlinkat(fd, "", target.data(), target.size());
        const int readError = errno;
        close(fd);
        if (++links > kMostLinks) {
            place.fault = FilePlace::Fault::Circle;
            return place;
        }
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            place.fault = FilePlace::Fault::Failed;
            place.error = length < 0 ? readError : ENAMETOOLONG;
            return place;
        }
        target.resize(static_cast<std::size_t>(length));
        place.path = target[0] == '/' ? target : FolderOfText(place.path) + "/" + target;
        // The folder the link leads to, walked from the link's own folder
        // (or from "/"); then the name in it, looked at again.
        std::vector<std::string> names = Names(target);
        std::string leaf = names.empty() ? std::string(".") : names.back();
        if (!names.empty() && target.back() != '/' && leaf != "." && leaf != "..")
            names.pop_back();
        else
            leaf = ".";
        std::string text = target[0] == '/' ? std::string("/") : place.folder.GetPath();
        int start = -1;
        if (target[0] == '/')
            start = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        else
            start = fcntl(place.folder.GetDescriptor(), F_DUPFD_CLOEXEC, 0);
        if (start < 0) {
            place.fault = FilePlace::Fault::Failed;
            place.error = errno;
            return place;
        }
        std::vector<Step> steps;
        for (std::size_t i = names.size(); i-- > 0;)
            steps.push_back({names[i], false, false, false, false});
        WayRefusal refusal;
        bool lastLinked = false;
        const int reached = Walk(start, text, steps, WalkRules(), refusal, links, lastLinked);
        if (reached < 0) {
            if (refusal.kind == WayRefusal::Kind::ForeignLink) {
                place.fault = FilePlace::Fault::ForeignOnTheWay;
                place.foreignLink = refusal.at;
            } else if (refusal.error == ELOOP) {
                place.fault = FilePlace::Fault::Circle;
            } else if (refusal.error == ENOENT || refusal.error == ENOTDIR) {
                // No folder there: nothing is, nor can be made.
                place.kind = FilePlace::Kind::Missing;
                place.folder = HeldFolder();
            } else {
                place.fault = FilePlace::Fault::Failed;
                place.error = refusal.error;
            }
            return place;
        }
        place.folder = HeldFolder(ReadingDescriptor(reached), FolderOfText(place.path));
        place.name = leaf;
    }
}

bool ReadFileIn(const HeldFolder& folder, const std::string& name, std::size_t most, std::vector<std::uint8_t>& bytes,
                int& error, FileFacts& facts)
{
    bytes.clear();
    error = 0;
    // Looked at first, without opening it: a FIFO is never waited for, a
    // device never opened.
    const int place = openat(folder.GetDescriptor(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (place < 0) {
        error = errno;
        return false;
    }
    struct stat info {};
    if (fstat(place, &info) != 0) {
        error = errno;
        close(place);
        return false;
    }
    close(place);
    facts = FactsOf(info);
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : S_ISLNK(info.st_mode) ? ELOOP : ENODEV;
        return false;
    }
    const int fd = openat(folder.GetDescriptor(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev) {
        // Another file put in its place meanwhile: not the one looked at.
        error = fstat(fd, &opened) != 0 ? errno : ENODEV;
        close(fd);
        return false;
    }
    facts = FactsOf(opened);
    std::uint8_t block[4096];
    while (bytes.size() < most) {
        const ssize_t got = read(fd, block, std::min(sizeof block, most - bytes.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), block, block + got);
    }
    close(fd);
    return true;
}

bool FactsIn(const HeldFolder& folder, const std::string& name, FileFacts& facts)
{
    struct stat info {};
    if (fstatat(folder.GetDescriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    facts = FactsOf(info);
    return true;
}

bool ReplaceFileIn(const HeldFolder& folder, const std::string& name, const void* data, std::size_t size,
                   const FileFacts* replaced, std::string& reason, int* locked)
{
    if (locked)
        *locked = -1;
    const int at = folder.GetDescriptor();
    if (replaced && replaced->IsFile() && !(replaced->mode & S_IWUSR)) {
        reason = kFileIsReadOnly;
        return false;
    }
    std::string temporary;
    const auto fail = [&](const std::string& step, int error) {
        reason = step + ": " + std::strerror(error);
        if (!temporary.empty())
            unlinkat(at, temporary.c_str(), 0);
        return false;
    };
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08x", TemporaryDigits());
        const std::string candidate = name + ".tmp." + digits;
        fd = openat(at, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            temporary = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT)
            return fail("cannot create the temporary file in " + folder.GetPath(), error);
        return fail("cannot create the temporary file", error);
    }
    const auto* bytes = static_cast<const char*>(data);
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            const int error = put < 0 ? errno : ENOSPC; // nothing written: no room for the rest
            close(fd);
            return fail("cannot write the temporary file", error);
        }
        done += static_cast<std::size_t>(put);
    }
    if (fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        return fail("cannot flush the temporary file to disk", error);
    }
    // The permissions of the file it replaces, when that is the user's own
    // (its group first, where the process may give it: a change of group may
    // cut them), or a new file's: its owner's alone, whatever the umask. A
    // file of another user lends nothing: its permissions were that user's
    // to choose, for that user's file. The group's permissions go only with
    // the group they were given to: where the new file has another group
    // (one the process may not give it), that group gets none.
    const bool keeps = replaced && replaced->IsFile() && replaced->IsOwn();
    mode_t mode = keeps ? (replaced->mode & 0777) : 0600;
    if (keeps && fchown(fd, static_cast<uid_t>(-1), replaced->group) != 0) {
        // not permitted: the folder's group or the process's own
    }
    struct stat made {};
    if (keeps && (fstat(fd, &made) != 0 || made.st_gid != replaced->group))
        mode &= ~static_cast<mode_t>(S_IRWXG);
    if (fchmod(fd, mode) != 0) {
        const int error = errno;
        close(fd);
        return fail("cannot rename the temporary file over the file", error);
    }
    // A lock the caller holds on the file it replaces goes with the name:
    // the new file is locked before it takes the name.
    const bool carries = locked && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!carries && close(fd) != 0)
        return fail("cannot flush the temporary file to disk", errno);
    if (renameat(at, temporary.c_str(), at, name.c_str()) != 0) {
        const int error = errno;
        if (carries)
            close(fd);
        return fail("cannot rename the temporary file over the file", error);
    }
    if (carries)
        *locked = fd;
    // The rename itself on the disk too (a descriptor of O_PATH cannot be
    // flushed: the folder's owner keeps it from being read).
    (void)fsync(at);
    return true;
}

bool KeepAsideIn(const HeldFolder& folder, const std::string& name, const std::string& copy, int& error)
{
    const int at = folder.GetDescriptor();
    FileFacts facts;
    if (FactsIn(folder, name, facts) && facts.IsFile()) {
        const std::string second = copy + ".tmp";
        unlinkat(at, second.c_str(), 0);
        if (linkat(at, name.c_str(), at, second.c_str(), 0) == 0) {
            if (renameat(at, second.c_str(), at, copy.c_str()) == 0)
                return true;
            error = errno;
            unlinkat(at, second.c_str(), 0);
            return false;
        }
    }
    if (renameat(at, name.c_str(), at, copy.c_str()) == 0)
        return true;
    error = errno;
    return false;
}

void RemoveFilesIn(const HeldFolder& folder, const std::function<bool(const std::string&)>& stale)
{
    const int listing = openat(folder.GetDescriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* entries = fdopendir(listing);
    if (!entries) {
        close(listing);
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(entries))
        if (stale(entry->d_name))
            names.push_back(entry->d_name);
    closedir(entries);
    for (const std::string& name : names) {
        struct stat info {};
        if (fstatat(folder.GetDescriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
            unlinkat(folder.GetDescriptor(), name.c_str(), 0);
    }
}

bool MakePrivate(const HeldFolder& folder)
{
    struct stat info {};
    if (!folder.IsHeld() || fstat(folder.GetDescriptor(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != geteuid())
        return false;
    return (info.st_mode & 07777) == 0700 || ChangeMode(folder.GetDescriptor(), -1, std::string(), 0700);
}

bool GiveOwnerItsFileIn(const HeldFolder& folder, const std::string& name)
{
    const int fd = openat(folder.GetDescriptor(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool given = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
    if (given && (info.st_mode & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
        given = ChangeMode(fd, folder.GetDescriptor(), name, (info.st_mode & 07777) | S_IRUSR | S_IWUSR);
    close(fd);
    return given;
}

bool IsWritableFileSystem(const HeldFolder& folder)
{
    struct statvfs volume {};
    return !folder.IsHeld() || fstatvfs(folder.GetDescriptor(), &volume) != 0 || !(volume.f_flag & ST_RDONLY);
}

bool MayWriteIn(const HeldFolder& folder)
{
    return folder.IsHeld() && faccessat(folder.GetDescriptor(), ".", W_OK | X_OK, 0) == 0;
}

} // namespace platform::win32
