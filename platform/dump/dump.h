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
// The signal handler does only async-signal-safe work (open, write, close,
// backtrace after it was loaded at installation, _exit) and asks nothing: no
// prompt is safe there, so the question is answered no. After an uncaught
// exception the question is shown as a message box. Either way the process
// then ends with exit code 255 (-1).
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

} // namespace platform::dump
