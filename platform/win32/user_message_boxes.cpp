// Modal message boxes through SDL, answered by a test handler when one is
// set, and written to the standard error stream where no box can be shown.
#include "platform/win32/private/user_state.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win32/private/user_sdl.h"
#include "platform/win32/private/user_x11.h"
#include "platform/win32/process_start.h"
#include "platform/win32/start_watch.h"
#include "platform/win32/termination.h"
#include "unicode/utf8.h"

using namespace platform::win32::detail;

namespace {

bool DialogsDisabled()
{
    const char* value = std::getenv("VEXO_NO_DIALOGS");
    if (value && *value && std::string(value) != "0")
        return true;
    // A run that ends itself after so many frames is scripted too.
    const char* frames = std::getenv("VEXO_QUIT_AFTER_FRAMES");
    return frames && *frames;
}

// The exit code of the live ExitOnTermination.
volatile sig_atomic_t g_terminationExitCode = 0;
struct sigaction g_previousInterrupt;
struct sigaction g_previousTerminate;
struct sigaction g_previousHangUp;

// SDL draws a box on X in a child process of the thread that shows it (and
// waits for it). A box must not outlive the program: the children of that
// thread that were not there before the box went up are ended with it.
// Async-signal-safe throughout (read from /proc with plain system calls).
constexpr int kMaxChildren = 64;
volatile sig_atomic_t g_boxThread = 0; // the thread showing a box, 0 for none
// The thread that showed a box when a request to end came (its children go,
// even where the box has ended by the time they are looked for).
volatile sig_atomic_t g_boxThreadAtRequest = 0;
pid_t g_childrenBefore[kMaxChildren];
volatile sig_atomic_t g_childrenBeforeCount = 0;

// The children of the thread (/proc/self/task/TID/children), at most max.
int ChildrenOf(pid_t thread, pid_t* out, int max)
{
    char path[64] = "/proc/self/task/";
    char digits[16];
    int n = 0;
    for (pid_t t = thread; t > 0 && n < 15; t /= 10)
        digits[n++] = static_cast<char>('0' + t % 10);
    std::size_t at = std::strlen(path);
    while (n > 0)
        path[at++] = digits[--n];
    std::memcpy(path + at, "/children", 10);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[1024];
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    int count = 0;
    pid_t value = 0;
    bool inNumber = false;
    for (ssize_t i = 0; i < (got > 0 ? got : 0) + 1; ++i) {
        const char c = i < got ? text[i] : ' ';
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            inNumber = true;
        } else if (inNumber) {
            if (count < max)
                out[count++] = value;
            value = 0;
            inNumber = false;
        }
    }
    return count;
}

void EndBoxChildren()
{
    const pid_t thread = static_cast<pid_t>(g_boxThreadAtRequest);
    if (thread == 0)
        return;
    pid_t now[kMaxChildren];
    const int count = ChildrenOf(thread, now, kMaxChildren);
    for (int i = 0; i < count; ++i) {
        bool before = false;
        for (int j = 0; j < g_childrenBeforeCount; ++j)
            before = before || g_childrenBefore[j] == now[i];
        if (!before)
            kill(now[i], SIGKILL);
    }
}

// While a box is shown: the box's children go when the program goes.
class ShownBox {
public:
    ShownBox()
    {
        const auto thread = static_cast<pid_t>(syscall(SYS_gettid));
        g_childrenBeforeCount = ChildrenOf(thread, g_childrenBefore, kMaxChildren);
        g_boxThread = thread;
    }
    ~ShownBox() { g_boxThread = 0; }
    ShownBox(const ShownBox&) = delete;
    ShownBox& operator=(const ShownBox&) = delete;
};

// The pipe ExitAtOnce tells of a request on, and the thread that ends the
// program on it (a handler only records: reading /proc and killing are no
// work for it). -1 where the pipe could not be made: the handler ends the
// program alone then.
int g_requestPipe[2] = {-1, -1};
std::atomic<bool> g_ending{false};
std::thread g_requestThread;

void ExitAtOnce(int)
{
    const int saved = errno;
    g_boxThreadAtRequest = g_boxThread;
    const char request = 1;
    if (g_requestPipe[1] < 0 || write(g_requestPipe[1], &request, 1) != 1) {
        platform::win32::DrainStandardStreams();
        _exit(g_terminationExitCode);
    }
    errno = saved;
}

// Waits for a request (1: the program ends, its box's children with it) or
// for the box's end (0).
void EndOnRequest(int readEnd)
{
    char got = 0;
    ssize_t read_;
    do
        read_ = read(readEnd, &got, 1);
    while (read_ < 0 && errno == EINTR);
    if (read_ == 1 && got == 1) {
        // No new helper from here on (the box's thread, its box ended,
        // would start another way to show it): a fork waits until the end.
        g_ending = true;
        EndBoxChildren();
        // One started meanwhile, its fork under way then, goes too.
        usleep(20000);
        EndBoxChildren();
        platform::win32::DrainStandardStreams();
        _exit(g_terminationExitCode);
    }
}

// Before each fork of the program: none once the program is ending.
void HoldForkWhileEnding()
{
    while (g_ending.load())
        pause();
}


} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    // A box says why the start goes no further: it is not a stuck one.
    platform::win32::NoteStartShown();
    const std::string body = text ? text : "";
    const std::string title = caption ? caption : "Error";
    platform::win32_test::MessageBoxHandler handler;
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        handler = S().messageBoxHandler;
    }
    if (handler)
        return handler(body, title, type);

    const UINT buttons = type & 0x0F;
    int fallback = IDOK;
    if (buttons == MB_YESNO)
        fallback = IDNO;
    else if (buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL)
        fallback = IDCANCEL;

    if (!DialogsDisabled()) {
        std::vector<SDL_MessageBoxButtonData> list;
        switch (buttons) {
        case MB_OKCANCEL:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
            break;
        case MB_YESNO:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
            break;
        case MB_YESNOCANCEL:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                    {0, IDNO, "No"},
                    {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
            break;
        default:
            list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                     "OK"}};
            break;
        }
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        if ((type & 0xF0) == MB_ICONHAND)
            flags = SDL_MESSAGEBOX_ERROR;
        else if ((type & 0xF0) == MB_ICONEXCLAMATION)
            flags = SDL_MESSAGEBOX_WARNING;
        const BoxColours colours;
        SDL_MessageBoxData data{flags,
                                owner ? platform::win32::GetSdlWindow(owner) : nullptr,
                                title.c_str(),
                                body.c_str(),
                                static_cast<int>(list.size()),
                                list.data(),
                                colours.Scheme()};
        int pressed = -1;
        int shown;
        {
            const ShownBox box;
            shown = SDL_ShowMessageBox(&data, &pressed);
        }
        if (shown == 0)
            return pressed >= 0 ? pressed : fallback;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    return fallback;
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    const std::string body = text ? unicode::WideToUtf8(text) : std::string();
    const std::string title = caption ? unicode::WideToUtf8(caption) : std::string("Error");
    return MessageBoxA(owner, body.c_str(), title.c_str(), type);
}

namespace platform::win32 {

ExitOnTermination::ExitOnTermination(int exitCode)
{
    g_terminationExitCode = exitCode;
    static std::once_flag heldForks;
    std::call_once(heldForks, [] { pthread_atfork(HoldForkWhileEnding, nullptr, nullptr); });
    if (pipe2(g_requestPipe, O_CLOEXEC) == 0) {
        try {
            g_requestThread = std::thread(EndOnRequest, g_requestPipe[0]);
        } catch (...) {
            close(g_requestPipe[0]);
            close(g_requestPipe[1]);
            g_requestPipe[0] = g_requestPipe[1] = -1;
        }
    }
    struct sigaction action {};
    action.sa_handler = ExitAtOnce;
    sigemptyset(&action.sa_mask);
    // The box's wait for its helper goes on until the thread ends the program.
    action.sa_flags = SA_RESTART;
    // An ignored request (nohup's hang-up, the interrupt of a script's
    // background job, `trap '' INT`) stays ignored.
    const std::pair<int, struct sigaction*> requests[] = {
        {SIGINT, &g_previousInterrupt}, {SIGTERM, &g_previousTerminate}, {SIGHUP, &g_previousHangUp}};
    for (const auto& [request, previous] : requests) {
        sigaction(request, nullptr, previous);
        if ((previous->sa_flags & SA_SIGINFO) || previous->sa_handler != SIG_IGN)
            sigaction(request, &action, nullptr);
    }
}

ExitOnTermination::~ExitOnTermination()
{
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    sigaction(SIGTERM, &g_previousTerminate, nullptr);
    sigaction(SIGHUP, &g_previousHangUp, nullptr);
    if (g_requestPipe[1] >= 0) {
        const char done = 0;
        (void)!write(g_requestPipe[1], &done, 1);
        if (g_requestThread.joinable())
            g_requestThread.join();
        close(g_requestPipe[0]);
        close(g_requestPipe[1]);
        g_requestPipe[0] = g_requestPipe[1] = -1;
    }
}

} // namespace platform::win32
