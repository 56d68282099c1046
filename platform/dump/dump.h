#pragma once
// Crash dumps in our own format, written when the process meets a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or an exception that
// nothing catches (std::terminate).
//
// A dump is a text file:
//   VEXODUMP 1
//   kind mini                      (or full)
//   signal 11 SIGSEGV              (0 none for an uncaught exception)
//   exception <type name>          (uncaught exception only)
//   code 1
//   address 0x0000000000000000     (faulting address, signals only)
//   pc 0x...                       (x86-64 and AArch64)
//   process 1234
//   thread 1235                    (the faulting thread)
//   backtrace 14
//   <one line per frame>
//   end
// A full dump continues with "maps", the process's memory map, then one
// "region <start> <end> <length>" header per private writable mapping
// followed by its raw bytes.
//
// A dump is written only into a folder that is the user's own and that
// nobody else may write to (judged through the folder's own descriptor,
// opened without following a link), as a new file (O_EXCL|O_NOFOLLOW: never
// a file or a link that was there). Its name is the one given; where that is
// taken, the same with random hexadecimal digits before ".dmp"
// ("minidump-240305-140709-1f0c....dmp").
//
// A crash is told in one line on stderr, "the program crashed (SIGSEGV):
// its crash dump is PATH", or "...: no crash dump was written: the folder
// FOLDER REASON".
//
// The signal handler does only async-signal-safe work (open, write, close,
// backtrace after it was loaded at installation, _exit) and asks nothing: no
// prompt is safe there, so the question is answered no. After an uncaught
// exception the question is shown as a message box. Either way the process
// then ends with exit code 255 (-1).
//
// Memory that runs out is no crash to dump: once WatchMemoryFaults is on, a
// fatal signal while the address space left is too small for a further
// kFaultProbeBytes (a library that did not check a failed allocation), and
// a std::bad_alloc that nothing catches, end the process with one line,
// "not enough memory to " and the faulting thread's task (MemoryTask; "run
// the game" where none was named), and the exit code given, never with a
// dump or the question.
#include <cstddef>
#include <string>

namespace platform::dump {

struct Settings {
    std::string smallDumpPath;
    std::string fullDumpPath;
    // The question shown before a full dump is written, and its caption.
    std::wstring question;
    std::wstring caption;
};

// Installs the handlers (replacing an earlier installation). False, with
// nothing installed, when a path is empty or too long for the fixed buffers
// the handler uses.
bool Install(const Settings& settings);
// Restores the handlers that were there before; later crashes write nothing.
void Release();
bool IsInstalled();

// Room for a further mapping this large, asked of the kernel (a ulimit -v
// counts every mapping).
constexpr std::size_t kFaultProbeBytes = 64u << 20;

// Reports the faults of memory that runs out as said above, from now on and
// whether or not the dump handlers are installed (they keep doing so while
// installed; a fault that is not one of memory gets the system's default
// behaviour while they are not).
void WatchMemoryFaults(int exitCode);
bool WatchingMemoryFaults();
// True when the process has room for a further `bytes` of address space.
bool HasMemoryFor(std::size_t bytes);
// Writes "not enough memory to TASK" on stderr and ends the process with the
// exit code of WatchMemoryFaults (3 before it was called), at once: only
// system calls, so a signal handler may call it too.
[[noreturn]] void EndForMemory(const char* task);
// The task of the calling thread named in the line (a text that lives as long
// as the program), or "run the game".
const char* CurrentMemoryTask();

// Names the calling thread's task while it lives (a text that lives as long
// as the program): "start the renderer", say.
class MemoryTask {
public:
    explicit MemoryTask(const char* task);
    ~MemoryTask();
    MemoryTask(const MemoryTask&) = delete;
    MemoryTask& operator=(const MemoryTask&) = delete;

private:
    const char* m_previous;
};

} // namespace platform::dump
