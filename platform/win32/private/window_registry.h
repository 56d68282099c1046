#pragma once
// Platform-internal: the user's published top-level windows, shared between
// the user's processes (FindWindowA and SetForegroundWindow across
// processes). Not for code outside platform/win32/.
//
// Each process that publishes a window binds one datagram socket in a folder
// private to the user, named "<pid>-<nonce>.sock"; each window is a file
// "<pid>-<nonce>-<id>.win" holding its class and title, each ended by a zero
// byte. A window counts while its process's socket accepts a connection: the
// kernel drops the socket when the process ends, however it ends, so a
// crashed process's windows never count (and are swept by the next reader).
// A raise request is the datagram "raise <id>".
//
// The folder is the first usable one of "$XDG_RUNTIME_DIR/vexo-windows/"
// (when XDG_RUNTIME_DIR is an absolute path), "/tmp/vexo-windows-<uid>/" and,
// in the user's data folder ($XDG_DATA_HOME, else ~/.local/share),
// "vexo-windows-<host>/" (the host's name: a home shared between machines
// holds one per machine). Usable: a real folder, not a link, owned by the
// user, that no one else may write to, on a file system that may be
// written; one the user owns that others may only read is made 0700. A
// folder that others could write to, or have made, is never used: whatever
// they put there (a lock, a socket that answers) would count, and anyone
// could switch off another user's single instance. When none is usable,
// nothing is published or found.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::win32::registry {

// Publishes the window, or its new title. Where that cannot be done (no
// usable folder, no room in it for the socket or the entry), one stderr line
// says so and why, the first time, and the instance lock this process holds
// notes it (NoteInstanceWindows), so that a second start need not wait for
// an entry that will not come.
void Publish(std::uintptr_t id, const std::string& className, const std::string& title);
// Takes the window's entry away.
void Withdraw(std::uintptr_t id);

// The folder private to the user, with a trailing "/" ("" when it is not
// usable); made on first use. Other files of the user's processes may lie
// there beside the entries and sockets (the instance locks).
std::string Folder();

// Why each folder tried before the one used was not usable ("path: reason"
// joined by "; "), all of them when none is.
std::string FolderRefusals();

// Makes the folder (mode 0700) where it is missing, and with `makeParents`
// the folders above it too, and opens it when it is usable (see above;
// close-on-exec; reached one step at a time from "/", never through another
// user's link nor through a folder that another user may change: what is
// later made there by its path stays there), else answers -1 and why in
// `refusal`. With `evenWritable`, a folder of the user's own that others
// may write to is made private too instead of refused.
int OpenPrivateFolder(const std::string& path, std::string& refusal, bool evenWritable = false,
                      bool makeParents = false);
// The folders tried, in order, for these surroundings: XDG_RUNTIME_DIR
// (null when unset), the user's data folder ("" when unknown), the user id.
std::vector<std::string> FolderCandidates(const char* runtimeFolder, const std::string& dataFolder, unsigned uid);

// The key of the data this process runs on (the path of the instance lock
// that guards it, "" for none): published with its windows, which then hold
// their class, their title and the key, each ended by a zero byte (an entry
// of an earlier version holds no key: ""). FindRemote finds only the
// windows published with the same key: a game of another profile of the
// user is none of this one's business, whatever folder publishes it. Its
// windows already published are published again with it.
void SetInstanceKey(const std::string& key);
std::string InstanceKey();
// Makes FindRemote find the windows of that process as well, whatever their
// key: the holder of the instance lock this process found taken, which
// guards the same data whatever path led it there. Forgotten when the key
// changes.
void AlsoFindProcess(long process);

// A window of another process: the handle's id (at or above kRemoteBase).
constexpr std::uintptr_t kRemoteBase = std::uintptr_t(1) << 30;
// The first live window of another process whose class and title match
// (null pointers match anything), published with this process's key or by
// a process AlsoFindProcess named, as a remote id; 0 when none.
std::uintptr_t FindRemote(const char* className, const char* title);
// Makes FindRemote look in that folder as well, after this process's own:
// the folder where another process of the user publishes its windows, as
// that process's instance lock notes it (a process started with other
// surroundings, XDG_RUNTIME_DIR set or not, chose another folder). Only a
// folder of the user's own that no one else may write to is taken; true
// when it is searched (or is this process's own).
bool AlsoFindIn(const std::string& folder);
// Whether the remote window's process still runs.
bool IsRemoteAlive(std::uintptr_t remoteId);
// Sends the raise request; false when the window's process is gone.
bool RaiseRemote(std::uintptr_t remoteId);

// The ids of this process's windows that other processes asked to raise
// since the last call (never blocks).
std::vector<std::uintptr_t> TakeRaiseRequests();
// How many raise requests have arrived so far.
int RaiseRequestCount();

// Kept by the instance lock (process_start.cpp): whether this process's
// windows are published (false: not, and why), written into the note of an
// instance lock the process holds. Called with the registry's lock held.
void NoteInstanceWindows(bool published, const std::string& why);
// Kept by the instance lock too: the folder where this process's windows are
// published now (they were published again elsewhere, their folder gone).
void NoteInstanceWindowsFolder(const std::string& folder);
// Kept by the instance lock too: the instance lock this process holds looks
// whether the way to its data leads elsewhere now (its folder removed or
// moved away, its lock file removed: the guarded file's lock holds all the
// same) and takes it anew there, its note written there again, so that a
// later start still reads where the windows are. Looked at twice a second
// by the registry (never blocks).
void KeepInstanceNote();
// Kept by the instance lock too: the video driver this process's windows
// show on when it is one that shows them to nobody (SDL's offscreen or dummy
// driver), so that a second start does not take such a window for one the
// player sees.
void NoteInstanceUnseen(const std::string& driver);

} // namespace platform::win32::registry
