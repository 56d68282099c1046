// Modal message boxes through SDL, answered by a test handler when one is
// set, and written to the standard error stream where no box can be shown.
#include "platform/win32/private/user_state.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win32/private/user_sdl.h"
#include "platform/win32/termination.h"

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

void ExitAtOnce(int)
{
    _exit(g_terminationExitCode);
}

std::string WideToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        auto c = static_cast<std::uint32_t>(*text);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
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
        SDL_MessageBoxData data{flags,
                                owner ? platform::win32::GetSdlWindow(owner) : nullptr,
                                title.c_str(),
                                body.c_str(),
                                static_cast<int>(list.size()),
                                list.data(),
                                nullptr};
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0)
            return pressed >= 0 ? pressed : fallback;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    return fallback;
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)
{
    const std::string body = WideToUtf8(text);
    const std::string title = caption ? WideToUtf8(caption) : std::string("Error");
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
