#pragma once
// Ours, beside the Windows kernel's files: the folders of the user's data
// held open while they are used, so that a path is resolved once and every
// later step is taken where it led.
//
// A folder is reached one step at a time from a folder already held (from
// "/", or the working folder for a relative path), each step opened without
// following a link (openat, O_PATH | O_NOFOLLOW) and judged by what was
// opened (fstat): a link is followed, by reading it through its own
// descriptor, only when it belongs to the process's user or to root; another
// user's link may point anywhere, at a folder of the process's user too, and
// nothing is ever reached through it. Where the caller asks, each folder from
// one of the path down must belong to the process's user or to root, and
// missing folders are made (mkdirat, then 0700 whatever the umask) in
// folders of the process's user or root's. What is then read, locked, made,
// renamed or removed in the folder goes through its descriptor (openat,
// flock, fchmod, mkdirat, renameat, unlinkat, fsync): a folder moved away
// meanwhile is still the one used, and a link put in its place is never
// followed. No check is made on a path that a later use resolves again.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::win32 {

// What the file system tells of a file, folder or link (fstat), enough to
// know it again.
struct FileFacts {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned mode = 0;  // type and permission bits (st_mode)
    unsigned owner = 0; // user id
    unsigned group = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since the epoch
    bool IsFile() const;
    bool IsFolder() const;
    bool IsLink() const;
    // Whether it belongs to the user the process runs as.
    bool IsOwn() const;
    bool Same(const FileFacts& other) const { return device == other.device && inode == other.inode; }
};

// A folder held open: moves only, closed when it goes.
class HeldFolder {
public:
    HeldFolder() = default;
    // Takes the descriptor (open on a folder) and the path it was reached by.
    HeldFolder(int descriptor, std::string path);
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool IsHeld() const { return m_descriptor >= 0; }
    // Open for reading (close-on-exec) where the process may read the
    // folder, else only as a place (O_PATH: it cannot be locked, listed or
    // flushed then); -1 when nothing is held.
    int GetDescriptor() const { return m_descriptor; }
    // The path it was reached by, as given (the links on the way left in).
    const std::string& GetPath() const { return m_path; }
    // Whether the last name of that path is a link (of the user's own or
    // root's) that was followed to the folder: then the folder is not the
    // one the name made, and the program does not make it private.
    bool IsReachedByLink() const { return m_reachedByLink; }
    void SetReachedByLink(bool linked) { m_reachedByLink = linked; }
    FileFacts GetFacts() const;
    // Whether it belongs to the user the process runs as.
    bool IsOwn() const;
    // Whether both hold one folder.
    bool IsSame(const HeldFolder& other) const;
    // A second hold on the same folder, of a descriptor of its own.
    HeldFolder Duplicate() const;
    // Gives the descriptor up to the caller, who closes it.
    int Release();
    void Close();

private:
    int m_descriptor = -1;
    std::string m_path;
    bool m_reachedByLink = false;
};

// The way to a folder and what may be done on it.
struct FolderWay {
    // The folder: an absolute path, or one from the working folder.
    std::string path;
    // A folder of the path (the user's data folder): it and every folder
    // after it on the way, each where its name leads, must belong to the
    // process's user or to root. "" judges no folder (links only).
    std::string ownFrom;
    // Whether every folder before the last one may be changed by the
    // process's user or root alone (none another user may write to, but
    // with the sticky bit): a way no other user can turn elsewhere, whose
    // path the caller may use again. The folder itself is judged by ownFrom.
    bool sealed = false;
    // Whether missing folders are made, and whether also in folders of
    // other users (else only in folders of the process's user or root's);
    // with makeFrom, only that folder of the path and those after it ("":
    // every one).
    bool make = false;
    bool makeInOthers = false;
    std::string makeFrom;
    // Without `make`: whether a missing folder is judged as its making would
    // be (in a folder of another user, the way is refused as ForeignFolder
    // there), so that a way that could never be made is told before a save.
    bool judgeMissing = false;
    // A folder of the path from which on each folder of the user's own that
    // its owner may not list, write or enter gets those permissions back,
    // as an odd umask left it (`umask 0777` makes 000); "" none.
    std::string giveBackFrom;
};

// Why a way was not taken.
struct WayRefusal {
    enum class Kind {
        None,
        ForeignLink,   // `at` is a link of another user on the way
        ForeignFolder, // `at` is a folder of another user where the way asks for one of the user's own or root's
        Open,          // `at` may be changed by another user (FolderWay::sealed)
        Failed,        // `at` could not be entered, made or opened: `error`
    };
    Kind kind = Kind::None;
    std::string at;
    int error = 0;
    // Failed: whether `at` was to be made (it was missing).
    bool making = false;
    bool IsRefused() const { return kind != Kind::None; }
    // "is reached through L, a link of another user", "lies in F, a folder
    // of another user", "passes F, which another user may change",
    // "F: Permission denied".
    std::string Text() const;
};

// Opens the folder by its way (see the top): not held, with why, where the
// way is refused. A folder of another user where the way asks for one of the
// user's own or root's is refused only once the rest of the way has been
// looked at: a link of another user after it is named instead.
HeldFolder OpenFolder(const FolderWay& way, WayRefusal& refusal);

// What a name in a held folder leads to, a link of the user's own at it
// followed (as the system follows links: each one read through its own
// descriptor) to the file it leads to, in that file's own folder. Never
// through another user's link, or a link on the way to where a link leads.
struct FilePlace {
    enum class Kind { Missing, File, Folder, Other };
    enum class Fault {
        None,
        ForeignLink,      // the name, or a link it leads to, is another user's link
        Circle,           // the links lead round in circles
        ForeignOnTheWay,  // a link of another user on the way to where a link leads (`foreignLink`)
        Failed,           // what it leads to could not be looked at (`error`)
    };
    // The folder the file lies in (the one given, or where a link leads) and
    // its name there.
    HeldFolder folder;
    std::string name;
    // The file's path as text: the folder's path and the name, or where the
    // links lead as their texts say (for messages).
    std::string path;
    Kind kind = Kind::Missing;
    Fault fault = Fault::None;
    std::string foreignLink;
    int error = 0;
    // Whether a link was followed to it.
    bool linked = false;
    // The file's facts (Kind File, Folder or Other).
    FileFacts facts;
};
FilePlace FindFile(const HeldFolder& folder, const std::string& name);

// Reads at most `most` bytes of the file of that name in the folder (a link
// there not followed). Only a file opens: a folder fails with EISDIR,
// anything else that is no file (a FIFO, never waited for; a device) with
// ENODEV, a link with ELOOP; false with the error in `error`. `facts` gets
// the file's.
bool ReadFileIn(const HeldFolder& folder, const std::string& name, std::size_t most, std::vector<std::uint8_t>& bytes,
                int& error, FileFacts& facts);

// The facts of what the name in the folder is (a link not followed): false
// when it names nothing (or cannot be looked at).
bool FactsIn(const HeldFolder& folder, const std::string& name, FileFacts& facts);

// The reason ReplaceFileIn gives for a file its user made read-only.
constexpr const char* kFileIsReadOnly = "the file is read-only";

// Replaces the file of that name in the folder as one step: the bytes go to
// a temporary of a name of its own beside it (name + ".tmp." and eight
// hexadecimal digits, made new, never through a link, private to its
// owner), flushed to disk and renamed over the name, then the folder is
// flushed. `replaced`: the file found there before (FindFile), whose
// permissions (and group, where the process may keep it) the new one takes
// when it is the user's own; null for a new file, and a file of another
// user lends nothing (0600, the process's own). A file without write permission
// for its owner is not replaced (kFileIsReadOnly). On failure the old file
// stays, the temporary goes, and `reason` says which step failed and why
// ("cannot write the temporary file: No space left on device"). The group's
// permissions of the file replaced are kept only where its group is: a new
// file of another group (one the process may not give it) gives its group
// none. With `locked`, the new file is locked (flock) before it takes the
// name, and its descriptor handed to the caller (-1 where it could not be
// locked): a lock the caller holds on the file replaced moves with the name.
bool ReplaceFileIn(const HeldFolder& folder, const std::string& name, const void* data, std::size_t size,
                   const FileFacts* replaced, std::string& reason, int* locked = nullptr);

// Gives the file of that name the second name `copy` in the same folder (an
// older one of that name goes), leaving it in place; a file system without
// second names, or what is no file, is moved there instead. False with the
// error otherwise.
bool KeepAsideIn(const HeldFolder& folder, const std::string& name, const std::string& copy, int& error);

// Removes the files and links in the folder whose names `stale` answers
// true for, never a folder.
void RemoveFilesIn(const HeldFolder& folder, const std::function<bool(const std::string&)>& stale);

// Takes every access of other users away from the held folder and gives its
// owner all of its own (0700), when it is the user's own: true when it is so
// now.
bool MakePrivate(const HeldFolder& folder);

// A file of the user's own of that name in the folder (a link not followed)
// that its owner may not read or write, as an odd umask made it, gets those
// permissions back: true when its owner may use it now.
bool GiveOwnerItsFileIn(const HeldFolder& folder, const std::string& name);

// Whether the file system the folder lies on may be written.
bool IsWritableFileSystem(const HeldFolder& folder);

// Whether the process may make and replace files in the held folder.
bool MayWriteIn(const HeldFolder& folder);

} // namespace platform::win32
