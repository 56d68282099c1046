#pragma once
// Ours, beside the Windows kernel and user interfaces: what a program does
// first, before it opens a file or makes a window.
//
// - The standard streams. A program started with descriptor 0, 1 or 2
//   closed (`game >&- 2>&-`, as some launchers start programs) would hand
//   the first files it opens those numbers: a library's message for the
//   standard error stream would then go into a data file or the display's
//   connection. OpenClosedStandardStreams opens each closed one on
//   /dev/null; it runs by itself before the program's static constructors,
//   and a program calls it first thing in main as well.
// - The file-size limit. Under a limit (`ulimit -f`) the kernel ends a
//   process with SIGXFSZ the moment a write would pass it, halfway through
//   the file it writes. IgnoreFileSizeLimitSignal ignores that signal (once,
//   before the static constructors too, and again first thing in main): such
//   a write then fails with EFBIG like any other failed write, and each
//   writer does what it does on a full disk (a temporary file removed, the
//   old file kept, a line saying so).
// - The processor-time limit. Under `ulimit -t` the kernel sends SIGXCPU at
//   the soft limit (and each second of processor time after it), whose
//   default action ends the process with a core dump: nothing saved.
//   CatchProcessorLimitSignal (run with the file-size one, only over the
//   default action) notes the signal instead; TakeProcessorLimitSignal
//   answers true once per signal, and at the first one writes the line
//   "The processor time limit of the process (ulimit -t) is reached: saving
//   and ending". The message pump then asks the program to end, as SIGTERM
//   does. A SIGXCPU that another process sent (kill -XCPU), or that came with
//   no limit set, ends the program the same way, told as what it is
//   ("SIGXCPU came from process N, not from a processor time limit: ...").
// - A pipe that its reader left. A program whose standard error (or
//   output) is a pipe nobody reads any more (`game 2>&1 | true`, a launcher
//   that went) gets SIGPIPE at its next line there, whose default action
//   ends it: before it saves. IgnoreBrokenPipeSignal ignores it: the write
//   fails (EPIPE) and the line is dropped.
// - A pipe that its reader does not read. A full pipe holds every write to
//   it until its reader reads, in whatever thread writes (a library's
//   complaint in the sound thread, holding the stream's lock that the end
//   of the program then waits for, with the save behind it).
//   So does a terminal that the player stopped (Ctrl-S, XOFF) until it is
//   started again. KeepStandardStreamsFromWaiting gives the standard output
//   and error, where they are pipes or terminals, open descriptions of their
//   own (opened again through /proc) that never wait: a line the pipe or the
//   stopped terminal has no room for fails (EAGAIN) and is dropped, and a
//   line that fits a pipe goes whole (a pipe takes a write of up to 4096
//   bytes whole or not at all). Where the stream is a socket (a log
//   service that reads slowly), or a pipe or terminal that may not be
//   opened again (another user's, handed over by sudo or su), it becomes a
//   pipe of the program's own that never waits, whose bytes a thread passes
//   on to the stream given as soon as it has room (a socket is sent to
//   first, and waited for only when it has none), dropping what finds no
//   room within a moment. Every end of the program lets the thread pass on
//   what was written before, for half a second at most
//   (DrainStandardStreams): the normal end (exit), and each end at once
//   (_exit) that writes a last line first: a crash, a lost display, a
//   start or an end that did not finish, a request to end a box. The
//   description the
//   program was given, shared with its caller and the programs beside it,
//   stays as it is (waiting); a program started from this one gets it back.
// - A stop. A process stopped (SIGSTOP, SIGTSTP, a debugger) and continued
//   later finds the time of the stop in its clock. WatchProcessStops (first
//   thing in main, before any thread starts: every thread takes its signal
//   mask over) holds back SIGCONT, which continues the process all the same,
//   and TakeProcessContinued answers true once after each continue, so that
//   the main loop does not count the time stopped as time played.
// - Room on the stack. The main thread's stack grows as far as the stack
//   limit lets it (`ulimit -s`), and where that limit is set, a thread's
//   stack is that large too: under `ulimit -s 64` the renderer's shader
//   compiler (Mesa's, on the software renderer) overflows the main thread's
//   stack at the first frame. Where the limit is below kStackBytes,
//   GiveThreadsStackRoom (first thing in main, before any thread starts)
//   makes every thread started later get kStackBytes, and RunWithStackRoom
//   runs the program's work on a thread of kStackBytes while the main
//   thread waits for it (on the main thread itself where the limit allows
//   as much, or no thread can be started). Threads' stacks are mappings of
//   their own, which the stack limit does not bound; the programs this one
//   starts get the limit it was given.
// - Programs started from this one (ShellExecuteA) get back the standard
//   streams, the signal handling and the signal mask this program was given
//   (ChildStartSurroundings).
// - One instance per profile. InstanceLock is a lock that one process of
//   the user holds at a time, taken in one step (two starts at the same
//   moment never both get it) and let go by the kernel however the process
//   ends. It is one of two kinds, each taken where its constructor says:
//   * With the data it guards (GuardedData, or a folder given): a lock file
//     named after the lock ("TibboLumo.lock"; "TibboLumo-NAME.lock" beside a
//     guarded file of another name NAME, as a link may lead to) in the folder
//     where the guarded file really lies (its folder, or where a link of the
//     user's own at it leads: whoever owns that folder, since the file is
//     saved there), and the guarded file itself. Every start that would use
//     that file finds both, by whatever path it reaches them and whatever
//     its surroundings (XDG_RUNTIME_DIR set or not, as sudo, su, cron or ssh
//     start programs). The lock file is the lock and holds the holder's note;
//     the guarded file is locked beside it wherever it is a file of the
//     user's (made empty where missing, as the first save would make it), so
//     that the lock holds whichever of the two is removed meanwhile, and a
//     save carries it to the file it renames into place (ReplaceFileIn).
//     Nothing else is locked: no folder, which any user who may read it
//     could lock too. The lock file is opened only once proven the game's
//     own: a file of the user's with one name whose content is a note (or
//     nothing), never through a link; anything else under its name is put
//     aside, never written or truncated: a link, a FIFO, a file of another
//     user or with a second name goes (its other names keep the file), a
//     folder or a file of the user's with other content is kept as
//     "<name>.bad-<pid>". The guarded file is locked only where no process
//     of another user holds it (a group that may read it may lock it too).
//   * Without data (no folder given, no data folder), or where the way to
//     the data passes another user's link (the program saves nothing there):
//     a lock file in the folder private to the user where the published
//     windows are (see FindWindowA and private/window_registry.h:
//     "$XDG_RUNTIME_DIR/vexo-windows/", else "/tmp/vexo-windows-<uid>/",
//     else one in the user's data folder; never a folder that another user
//     made or may write to, nor one whose way another user may change),
//     named after the data's path where there is one, so that two profiles
//     each reached through another user's link run side by side.
//   Each folder is reached one step at a time and held open (held_folder.h):
//   never through another user's link, never in a folder of another user
//   where the user's data must lie; missing ones are made, and the game's
//   own folders (reached by their own names, not through a link) are made
//   private to the user; every later use (the lock file, its note, the
//   locks) goes through the descriptors held. Where the data's folder cannot
//   be used, the lock is had nowhere and says why, never elsewhere. A process
//   started from the holder (an opened file's program) does not inherit it.
//   The holder notes in the lock file where it publishes its windows and,
//   once it knows, that they could not be published: a start that finds the
//   lock taken reads that (GetHolder), looks for the holder's windows there
//   as well, and need not wait for a window it cannot find; a holder whose
//   windows show on a video driver that shows them to nobody notes that too.
//   The windows a process finds (FindWindowA) are those published under its
//   lock's path (the key of the data it runs on) and those of the holder it
//   found: a game of the same user on other data (another profile) is
//   neither raised nor waited for, and runs beside. The holder looks again
//   (Keep) twice a second and at each save whether the way to its data
//   still leads where it locked: a folder removed or moved away, or its
//   lock file removed, is made again and locked anew; where another start
//   got there first or the way now passes another user's link or folder, it
//   holds the data no more and says so once.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/held_folder.h"

namespace platform::win32 {

void OpenClosedStandardStreams();
void IgnoreFileSizeLimitSignal();
void CatchProcessorLimitSignal();
bool TakeProcessorLimitSignal();
void IgnoreBrokenPipeSignal();
void KeepStandardStreamsFromWaiting();
// Waits until what was written to the standard output and error so far has
// been passed on by their forwarders (or dropped for want of room), for
// kDrainMs at most; returns at once where they are not forwarded.
// Async-signal-safe: called before every _exit that follows a last line.
constexpr int kDrainMs = 500;
void DrainStandardStreams();
// Writes the bytes to the descriptor without ever waiting longer than
// waitMs for room: a socket is sent to at once (and, without room, tried
// again until then); any other is written to once poll finds room (a pipe
// without a reader never). False when not all of it went.
// Async-signal-safe.
bool WriteWithoutWaiting(int descriptor, const char* text, std::size_t size, int waitMs);
void WatchProcessStops();
bool TakeProcessContinued();
constexpr std::size_t kStackBytes = std::size_t(8) << 20;
void GiveThreadsStackRoom();
int RunWithStackRoom(const std::function<int()>& run);

// The data an instance lock guards, as the program names it: the user's data
// folder (an absolute path), the application's folder in it, the folder of
// the file the lock guards in that one, and the file's name there.
struct GuardedData {
    std::string home;
    std::string application;
    std::string folder;
    std::string file;
};

class InstanceLock {
public:
    enum class State {
        Held,      // this process holds it
        Taken,     // another process of the user holds it
        Unusable,  // no folder private to the user: nothing can be locked
    };
    // The process that holds it (0 when not known), and whether that process
    // is stopped (SIGSTOP, a debugger): it will not go on by itself. From
    // its note: the folder where it publishes its windows ("" when not
    // known), and whether they could not be published there, and why.
    struct Holder {
        long process = 0;
        bool stopped = false;
        std::string windows;
        bool unpublished = false;
        std::string unpublishedWhy;
        // The video driver its windows show on, when that driver shows them
        // to nobody (SDL_VIDEODRIVER=offscreen): raising them shows nothing.
        std::string unseenDriver;
    };

    // Tries to take the lock of that name (a file name: letters, digits,
    // '.', '-' and '_'), without waiting: its lock file in `folder` (an
    // absolute path: the user's own, made where missing, not a link), the
    // folder of the data it guards, when one is given; in the folder of the
    // published windows when none is.
    explicit InstanceLock(const std::string& name, const std::string& folder = std::string());
    // The same for the program's data: in the folder where the guarded file
    // really lies (its folder, or where a link of the user's own at the file
    // leads, when the file there is the user's or its name is free in a
    // folder of the user's), the file locked beside it. Every folder from
    // the user's data folder down to the guarded file's folder must be the
    // user's own or root's (the lock is Unusable, naming it, where one is
    // another user's), and nothing is made in a folder of another user;
    // where the way passes another user's link, the lock lies in the folder
    // of the published windows instead (the program saves nothing there
    // anyway).
    InstanceLock(const std::string& name, const GuardedData& data);
    // Lets go of it.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return m_state; }
    // Why it could not be had, when it was Unusable from the start or
    // became so on TryAgain ("" otherwise).
    const std::string& GetWhyUnusable() const { return m_why; }
    // Who holds it while it is Taken (nothing known otherwise). FindWindowA
    // looks for windows in the folder the holder publishes them in from
    // then on, as well as in this process's own.
    Holder GetHolder() const;
    // The folder the lock file lies in, with a trailing "/" ("" when
    // Unusable from the start).
    const std::string& GetFolder() const { return m_folder; }
    // Tries again when another process held it (never waits): true once held.
    // A try that fails for another cause than the holder (a full lock table
    // of the kernel, ENOLCK) keeps it Taken while a holder is listed; with
    // none listed, it is Unusable (GetWhyUnusable says why).
    bool TryAgain();
    // Lets go of it now (state Unusable from then on). A guarded file it made
    // empty, still empty, goes with it.
    void Release();
    // While it is held: where the way to its data now leads elsewhere (a
    // folder removed or moved away, the lock file removed), the lock is taken
    // anew there, its note written there again. False once another process
    // holds it there, or the way passes another user's link or folder now
    // (this one holds the lock no more and says so on stderr, once).
    bool Keep();
    // Whether the process held the lock and lost it (its folder removed,
    // then taken by another start, or its way now passing another user's
    // link or folder): the data it guards is not its own.
    static bool IsLost();
    // Why, completing "Profile not saved to PATH: " ("" while not lost).
    static std::string GetLostReason();
    // Whether it lies with the data given (held, taken or Unusable there),
    // not in the folder of the published windows.
    bool LiesWithTheData() const { return m_withData; }
    // The instance lock this process holds, if any, looks again at once
    // whether the way to its data leads elsewhere now (Keep).
    static void KeepHeld();
    // Whether the instance lock this process holds guards a file and lies in
    // another folder than the one given: the data found there is not the
    // data this process holds.
    static bool HoldsAnotherFolderThan(const HeldFolder& folder);
    // Whether the instance lock this process holds guards the file of that
    // name in that folder: a save that replaces it carries the lock to the
    // new file (ReplaceFileIn's `locked`, then HoldFile).
    static bool GuardsFile(const HeldFolder& folder, const std::string& name);
    // Takes the descriptor (open on the file now under the guarded name,
    // locked by the caller) as the guarded file's, letting go of the one
    // before; closes it where this process holds no such lock.
    static void HoldFile(int descriptor);

private:
    // Where the lock lies: the folder, the lock file's name in it, and the
    // guarded file's ("" when it guards none).
    struct Spot {
        HeldFolder folder;
        std::string lockFile;
        std::string file;
        // The guarded file's name is free in a folder of the user's: the
        // file is made there, empty, as a save would make it.
        bool makesFile = false;
    };

    // Finds where the lock lies now by its way: false, with why, where it
    // cannot lie there.
    bool FindSpot(Spot& spot, std::string& why, WayRefusal& refusal) const;
    void TakeSpot();
    void TakeWindowsFolder(const std::string& key);
    // Takes the guarded file, then the lock file in the spot (the lock file
    // opened into `descriptor` where it is -1, also where another start
    // holds the lock, for its note; the guarded file into `file` where that
    // does not hold it already, the one before left to the caller): 1 held,
    // 0 held by another start, -1 failed (why in `why`).
    int LockSpot(const Spot& spot, int& descriptor, int& file, bool& madeFile, std::string& why) const;
    // Keep for a lock in the folder of the published windows.
    bool KeepInWindowsFolder();
    // Gives the lock up for good from now on, saying why once (stderr).
    void Lose(const std::string& reason, const std::string& said);
    // The process listed as holding what is locked (0: none).
    long LockedHolder() const;

    State m_state = State::Unusable;
    int m_descriptor = -1; // the lock file, -1 when not open
    int m_file = -1;       // the guarded file, locked beside it while held (-1 when not)
    bool m_madeFile = false;
    Spot m_spot;
    // How the spot is found again: the way to its folder, and the guarded
    // file's name there ("" none); a folder given by a path whose last name is
    // a link is no folder of the data.
    FolderWay m_way;
    std::string m_guarded;
    bool m_linkRefused = false;
    bool m_withData = false;
    std::string m_name;
    std::string m_folder;
    std::string m_path;
    std::string m_why;
};

} // namespace platform::win32

namespace platform::win32_test {

// Makes every later try to take an instance lock fail with that error (0:
// tries as usual), as a kernel whose lock table is full fails them (ENOLCK).
void FailInstanceLockTries(int error);

// Puts the calling thread's SIGCONT back as before WatchProcessStops, and
// forgets the watch (tests that watch stops leave the process as it was).
void ForgetProcessStops();

} // namespace platform::win32_test
