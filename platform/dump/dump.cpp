#include "platform/dump/dump.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "platform/win32/process_start.h"
#include "platform/win32/user.h"

namespace {

constexpr int kPathMax = 4096;
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the handler reads is prepared at installation in fixed buffers:
// each dump's folder and the name it is first tried under.
struct DumpPlace {
    char folder[kPathMax];
    char name[kPathMax];
};
DumpPlace g_small;
DumpPlace g_full;
std::wstring* g_question = nullptr;
std::wstring* g_caption = nullptr;
std::atomic<bool> g_installed{false};
std::atomic<int> g_entered{0};
std::atomic<long> g_dumpingThread{0};
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
alignas(16) char g_altStack[64 * 1024];
// WatchMemoryFaults: the exit code, or -1 while memory faults are not told.
std::atomic<int> g_memoryExitCode{-1};
std::atomic<bool> g_handlersSet{false};
thread_local const char* t_memoryTask = nullptr;
constexpr const char* kDefaultMemoryTask = "run the game";
constexpr int kDefaultMemoryExitCode = 3;

// A fault of memory that ran out: memory faults are told, and there is no
// room left for a mapping of a few tens of megabytes.
bool IsMemoryFault()
{
    return g_memoryExitCode.load() >= 0 && !platform::dump::HasMemoryFor(platform::dump::kFaultProbeBytes);
}

// ---------------------------------------------------------------------------
// Async-signal-safe output

// Writes value's decimal digits into text (room for 20) and gives their
// count; no allocation, no locale: safe inside a signal handler.
std::size_t Decimal(unsigned long long value, char* text)
{
    char digits[24];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    for (std::size_t i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    return n;
}

class Out {
public:
    explicit Out(int fd) : fd_(fd) {}

    Out& Text(const char* text)
    {
        Raw(text, std::strlen(text));
        return *this;
    }

    Out& Number(unsigned long long value)
    {
        char out[24];
        Raw(out, Decimal(value, out));
        return *this;
    }

    Out& Hex(unsigned long long value)
    {
        char out[18] = {'0', 'x'};
        for (int i = 0; i < 16; ++i)
            out[2 + i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 0xF];
        Raw(out, sizeof(out));
        return *this;
    }

    // False when the bytes could not be written (unreadable memory, full disk).
    bool Raw(const void* data, std::size_t size)
    {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd_, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (!failed_)
                    error_ = n < 0 ? errno : ENOSPC;
                failed_ = true;
                return false;
            }
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Whether any write failed so far.
    bool Failed() const { return failed_; }
    // The system error of the first failed write.
    int Error() const { return error_; }

private:
    int fd_;
    bool failed_ = false;
    int error_ = 0;
};

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case 0:
        return "none";
    default:
        return "other";
    }
}

unsigned long long ProgramCounter(void* context)
{
    if (!context)
        return 0;
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<unsigned long long>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<unsigned long long>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

unsigned long long ParseHex(const char*& p)
{
    unsigned long long v = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = v * 16 + static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + static_cast<unsigned>(c - 'a' + 10);
        else
            return v;
    }
}

// The memory map, then the bytes of every private writable mapping.
void WriteMemory(Out& out)
{
    static char line[1024];
    static char buffer[4096];
    int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    out.Text("maps\n");
    ssize_t n;
    while ((n = ::read(maps, buffer, sizeof(buffer))) > 0)
        out.Raw(buffer, static_cast<std::size_t>(n));
    ::lseek(maps, 0, SEEK_SET);
    std::size_t used = 0;
    auto handleLine = [&out](const char* text) {
        const char* p = text;
        const unsigned long long start = ParseHex(p);
        if (*p != '-')
            return;
        ++p;
        const unsigned long long end = ParseHex(p);
        if (*p != ' ' || end <= start)
            return;
        ++p;
        if (p[0] != 'r' || p[1] != 'w' || p[3] != 'p')
            return;
        out.Text("region ").Hex(start).Text(" ").Hex(end).Text(" ").Number(end - start).Text("\n");
        // Page by page: a page that cannot be read is written as zeros, so
        // that every region has exactly the length its header gives.
        static const char zeros[4096] = {};
        for (unsigned long long page = start; page < end; page += sizeof(zeros)) {
            const std::size_t size = static_cast<std::size_t>(
                end - page < sizeof(zeros) ? end - page : sizeof(zeros));
            if (!out.Raw(reinterpret_cast<const void*>(page), size))
                out.Raw(zeros, size);
        }
        out.Text("\n");
    };
    while ((n = ::read(maps, buffer, sizeof(buffer))) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n' || used == sizeof(line) - 1) {
                line[used] = 0;
                handleLine(line);
                used = 0;
                if (c == '\n')
                    continue;
            }
            line[used++] = c;
        }
    }
    ::close(maps);
}

// What became of a dump: the file written (its folder and name), or why
// there is none.
struct DumpResult {
    bool written = false;
    const char* why = nullptr; // with the folder: "FOLDER WHY"
    int error = 0;             // or a system error, named after the folder
    char name[kPathMax] = {};
};

std::size_t Append(char* target, std::size_t at, std::size_t size, const char* text)
{
    while (*text && at + 1 < size)
        target[at++] = *text++;
    target[at] = 0;
    return at;
}

std::size_t AppendNumber(char* target, std::size_t at, std::size_t size, unsigned long long value)
{
    char text[24];
    text[Decimal(value, text)] = 0;
    return Append(target, at, size, text);
}

// The system's words for the errors a dump meets (strerror is not safe in a
// signal handler).
const char* ErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return "No such file or directory";
    case EACCES:
        return "Permission denied";
    case EPERM:
        return "Operation not permitted";
    case ENOSPC:
        return "No space left on device";
    case EDQUOT:
        return "Disk quota exceeded";
    case EROFS:
        return "Read-only file system";
    case EFBIG:
        return "File too large";
    case EIO:
        return "Input/output error";
    case EMFILE:
        return "Too many open files";
    case ENFILE:
        return "Too many open files in system";
    case ENAMETOOLONG:
        return "File name too long";
    case EEXIST:
        return "File exists";
    default:
        return nullptr;
    }
}

// A name no one can guess for a retry: the first try's name with random
// hexadecimal digits before ".dmp".
void RandomName(const char* first, char* target, std::size_t size)
{
    unsigned char bytes[8] = {};
    if (::syscall(SYS_getrandom, bytes, sizeof bytes, 0x1 /* GRND_NONBLOCK */) != static_cast<long>(sizeof bytes)) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                                 (static_cast<unsigned long long>(::syscall(SYS_gettid)) << 32) ^
                                 reinterpret_cast<unsigned long long>(&now);
        for (unsigned char& byte : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::size_t length = std::strlen(first);
    const bool suffix = length >= 4 && std::strcmp(first + length - 4, ".dmp") == 0;
    if (suffix)
        length -= 4;
    std::size_t at = 0;
    for (; at < length && at + 1 < size; ++at)
        target[at] = first[at];
    target[at] = 0;
    char hex[18] = {'-'};
    for (int i = 0; i < 8; ++i) {
        hex[1 + 2 * i] = "0123456789abcdef"[bytes[i] >> 4];
        hex[2 + 2 * i] = "0123456789abcdef"[bytes[i] & 0xF];
    }
    hex[17] = 0;
    at = Append(target, at, size, hex);
    Append(target, at, size, ".dmp");
}

// The dump's file, made new (never one that was there, never through a
// link) in its folder, which must be the user's own and closed to others:
// the folder is judged by what was opened, so it cannot be swapped between
// the check and the use. -1 with the reason in `result`.
int CreateDumpFile(const DumpPlace& place, DumpResult& result)
{
    const int folder = ::open(place.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            result.why = " is not a folder (a link, or a file)";
        else if (errno == ENOENT)
            result.why = " does not exist";
        else
            result.error = errno;
        return -1;
    }
    struct stat info {};
    if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) {
        result.why = " is not a folder";
    } else if (info.st_uid != ::geteuid()) {
        result.why = " belongs to another user";
    } else if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        result.why = " may be written by others";
    }
    if (result.why) {
        ::close(folder);
        return -1;
    }
    constexpr int kTries = 8;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt == 0)
            Append(result.name, 0, sizeof result.name, place.name);
        else
            RandomName(place.name, result.name, sizeof result.name);
        const int fd = ::openat(folder, result.name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_SYNC,
                                0600);
        if (fd >= 0) {
            ::close(folder);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    result.error = errno;
    result.name[0] = 0;
    ::close(folder);
    return -1;
}

DumpResult WriteDump(const DumpPlace& place, bool full, int sig, const siginfo_t* info, void* context,
                     const char* exceptionType)
{
    DumpResult result;
    if (!place.folder[0] || !place.name[0]) {
        result.why = "";
        return result;
    }
    const int fd = CreateDumpFile(place, result);
    if (fd < 0)
        return result;
    Out out(fd);
    out.Text("VEXODUMP 1\nkind ").Text(full ? "full" : "mini").Text("\n");
    out.Text("signal ").Number(static_cast<unsigned>(sig)).Text(" ").Text(SignalName(sig)).Text("\n");
    if (exceptionType)
        out.Text("exception ").Text(exceptionType).Text("\n");
    if (info) {
        out.Text("code ").Number(static_cast<unsigned>(info->si_code)).Text("\n");
        out.Text("address ").Hex(reinterpret_cast<unsigned long long>(info->si_addr)).Text("\n");
    }
    if (const unsigned long long pc = ProgramCounter(context))
        out.Text("pc ").Hex(pc).Text("\n");
    out.Text("process ").Number(static_cast<unsigned long long>(::getpid())).Text("\n");
    out.Text("thread ").Number(static_cast<unsigned long long>(::syscall(SYS_gettid))).Text("\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    out.Text("backtrace ").Number(static_cast<unsigned>(count > 0 ? count : 0)).Text("\n");
    if (count > 0)
        ::backtrace_symbols_fd(frames, count, fd);
    out.Text("end\n");
    if (out.Failed()) {
        // No room for it (a full disk, a file-size limit): no dump rather
        // than a cut one. Removed through its folder, which is the user's
        // own: the name is still the file made here.
        result.error = out.Error();
        ::close(fd);
        const int folder = ::open(place.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            ::unlinkat(folder, result.name, 0);
            ::close(folder);
        }
        result.name[0] = 0;
        return result;
    }
    if (full)
        WriteMemory(out);
    ::close(fd);
    result.written = true;
    return result;
}

// One line on stderr that the program crashed, and where its dump is or why
// there is none: "the program crashed (SIGSEGV): ...". Written at once (a
// single write, with system calls only).
void TellCrash(const char* what, const char* kind, const DumpPlace& place, const DumpResult& result)
{
    static char line[2 * kPathMax + 256];
    std::size_t at = Append(line, 0, sizeof line, "the program crashed (");
    at = Append(line, at, sizeof line, what);
    at = Append(line, at, sizeof line, "): ");
    if (result.written) {
        at = Append(line, at, sizeof line, "its ");
        at = Append(line, at, sizeof line, kind);
        at = Append(line, at, sizeof line, " is ");
        at = Append(line, at, sizeof line, place.folder);
        at = Append(line, at, sizeof line, "/");
        at = Append(line, at, sizeof line, result.name);
    } else if (!place.folder[0]) {
        at = Append(line, at, sizeof line, "no ");
        at = Append(line, at, sizeof line, kind);
        at = Append(line, at, sizeof line, " is written (no folder is known for it)");
    } else {
        at = Append(line, at, sizeof line, "no ");
        at = Append(line, at, sizeof line, kind);
        at = Append(line, at, sizeof line, " was written: the folder ");
        at = Append(line, at, sizeof line, place.folder);
        if (result.why) {
            at = Append(line, at, sizeof line, result.why);
        } else {
            at = Append(line, at, sizeof line, ": ");
            if (const char* text = ErrorText(result.error)) {
                at = Append(line, at, sizeof line, text);
            } else {
                at = Append(line, at, sizeof line, "system error ");
                at = AppendNumber(line, at, sizeof line, static_cast<unsigned>(result.error));
            }
        }
    }
    at = Append(line, at, sizeof line, "\n");
    Out(STDERR_FILENO).Raw(line, at);
}

void OnSignal(int sig, siginfo_t* info, void* context)
{
    const long self = static_cast<long>(::syscall(SYS_gettid));
    if (g_entered.fetch_add(1) != 0) {
        if (g_dumpingThread.load() == self)
            ::_exit(255); // a fault while dumping
        for (;;)
            ::pause(); // another thread is writing the dump and will end the process
    }
    if (IsMemoryFault())
        platform::dump::EndForMemory(platform::dump::CurrentMemoryTask());
    if (!g_installed.load()) {
        // Released meanwhile (or only memory faults are told): the default
        // action, after a line that says what happened.
        static const DumpPlace none{};
        TellCrash(SignalName(sig), "crash dump", none, DumpResult{});
        platform::win32::DrainStandardStreams();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_dumpingThread.store(self);
    const DumpResult result = WriteDump(g_small, false, sig, info, context, nullptr);
    TellCrash(SignalName(sig), "crash dump", g_small, result);
    platform::win32::DrainStandardStreams();
    // No prompt is safe inside a signal handler: the question is answered no.
    ::_exit(255);
}

void OnTerminate()
{
    const long self = static_cast<long>(::syscall(SYS_gettid));
    if (g_entered.fetch_add(1) != 0) {
        if (g_dumpingThread.load() == self)
            ::_exit(255);
        for (;;)
            ::pause();
    }
    g_dumpingThread.store(self);
    if (g_memoryExitCode.load() >= 0) {
        if (std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::bad_alloc&) {
                platform::dump::EndForMemory(platform::dump::CurrentMemoryTask());
            } catch (...) {
                // Not memory: dumped as any other.
            }
        }
    }
    const char* type = nullptr;
    char* demangled = nullptr;
    if (std::type_info* t = abi::__cxa_current_exception_type()) {
        int status = 0;
        demangled = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
        type = demangled ? demangled : t->name();
    }
    const DumpResult small = WriteDump(g_small, false, 0, nullptr, nullptr, type ? type : "unknown");
    TellCrash("an exception that nothing caught", "crash dump", g_small, small);
    // Outside a signal handler a prompt is possible.
    const int answer = MessageBoxW(nullptr, g_question ? g_question->c_str() : L"",
                                   g_caption ? g_caption->c_str() : L"", MB_YESNO | MB_ICONHAND);
    if (answer == IDYES) {
        const DumpResult full = WriteDump(g_full, true, 0, nullptr, nullptr, type ? type : "unknown");
        TellCrash("an exception that nothing caught", "complete memory dump", g_full, full);
    }
    std::free(demangled);
    platform::win32::DrainStandardStreams();
    ::_exit(255);
}

// OnSignal for the fatal signals, on the alternate stack; the handlers that
// were there go to `previous` (when given).
void SetHandlers(struct sigaction* previous)
{
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof(g_altStack);
    ::sigaltstack(&stack, nullptr); // stack overflows in this thread still get a dump

    struct sigaction action{};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, previous ? &previous[i] : nullptr);
    g_handlersSet.store(true);
}

// The folder and the name of a dump's path ("/" for a file at the root).
bool CopyPath(DumpPlace& target, const std::string& source)
{
    target.folder[0] = target.name[0] = 0;
    if (source.empty() || source.size() >= static_cast<std::size_t>(kPathMax) ||
        source.find('\0') != std::string::npos)
        return false;
    const std::size_t slash = source.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : source.substr(0, slash);
    const std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    // Room for a retry's name beside the first one.
    if (name.empty() || name.size() + 32 >= static_cast<std::size_t>(kPathMax))
        return false;
    std::memcpy(target.folder, folder.c_str(), folder.size() + 1);
    std::memcpy(target.name, name.c_str(), name.size() + 1);
    return true;
}

} // namespace

namespace platform::dump {

bool Install(const Settings& settings)
{
    Release();
    if (!CopyPath(g_small, settings.smallDumpPath) || !CopyPath(g_full, settings.fullDumpPath)) {
        g_small = DumpPlace{};
        g_full = DumpPlace{};
        return false;
    }
    delete g_question;
    delete g_caption;
    g_question = new std::wstring(settings.question);
    g_caption = new std::wstring(settings.caption);

    // backtrace loads its unwinder on first use, which allocates: do it now.
    void* warm[4];
    ::backtrace(warm, 4);

    SetHandlers(g_previous);
    g_previousTerminate = std::set_terminate(OnTerminate);
    g_entered.store(0);
    g_installed.store(true);
    return true;
}

void Release()
{
    if (!g_installed.exchange(false))
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    g_previousTerminate = nullptr;
}

bool IsInstalled()
{
    return g_installed.load();
}

void WatchMemoryFaults(int exitCode)
{
    g_memoryExitCode.store(exitCode < 0 ? kDefaultMemoryExitCode : exitCode);
    // Installed dump handlers tell memory faults already; else OnSignal comes
    // in (and stays, as what a release of the dump handlers restores).
    if (!g_installed.load() && !g_handlersSet.load()) {
        void* warm[4];
        ::backtrace(warm, 4);
        SetHandlers(nullptr);
    }
}

bool WatchingMemoryFaults()
{
    return g_memoryExitCode.load() >= 0;
}

bool HasMemoryFor(std::size_t bytes)
{
    void* room = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return errno != ENOMEM;
    ::munmap(room, bytes);
    return true;
}

void EndForMemory(const char* task)
{
    Out out(STDERR_FILENO);
    out.Text("not enough memory to ").Text(task && *task ? task : kDefaultMemoryTask).Text("\n");
    const int code = g_memoryExitCode.load();
    platform::win32::DrainStandardStreams();
    ::_exit(code >= 0 ? code : kDefaultMemoryExitCode);
}

const char* CurrentMemoryTask()
{
    return t_memoryTask ? t_memoryTask : kDefaultMemoryTask;
}

MemoryTask::MemoryTask(const char* task) : m_previous(t_memoryTask)
{
    t_memoryTask = task;
}

MemoryTask::~MemoryTask()
{
    t_memoryTask = m_previous;
}

} // namespace platform::dump
