// Modal message boxes through SDL, answered by a test handler when one is
// set, and written to the standard error stream where no box can be shown.
#include "platform/win32/private/user_state.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/private/user_sdl.h"
#include "platform/win32/private/user_x11.h"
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
    const pid_t thread = static_cast<pid_t>(g_boxThread);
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

void ExitAtOnce(int)
{
    EndBoxChildren();
    _exit(g_terminationExitCode);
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
    struct sigaction action {};
    action.sa_handler = ExitAtOnce;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousInterrupt);
    sigaction(SIGTERM, &action, &g_previousTerminate);
    // An ignored hang-up (nohup) stays ignored.
    sigaction(SIGHUP, nullptr, &g_previousHangUp);
    if (g_previousHangUp.sa_handler != SIG_IGN)
        sigaction(SIGHUP, &action, nullptr);
}

ExitOnTermination::~ExitOnTermination()
{
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    sigaction(SIGTERM, &g_previousTerminate, nullptr);
    sigaction(SIGHUP, &g_previousHangUp, nullptr);
}

} // namespace platform::win32
