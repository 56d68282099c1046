// Opening files with the shell: Internet shortcuts (".url") open their web
// address with the desktop's opener; nothing else is run.
#include "platform/win32/shell.h"
#include "platform/win32/shell_test_hooks.h"
#include "platform/win32/private/child_start.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace {

// A shortcut larger than this is not read.
constexpr std::streamsize kMaxShortcutSize = 64 * 1024;

struct Launches {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    std::function<void(const std::string&)> failed;
};

Launches& L()
{
    static auto* launches = new Launches;
    return *launches;
}

HMODULE Result(int code)
{
    return reinterpret_cast<HMODULE>(static_cast<std::intptr_t>(code));
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && EqualsNoCase(text.substr(0, n), prefix);
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::size_t n = std::char_traits<char>::length(suffix);
    return text.size() >= n && EqualsNoCase(text.substr(text.size() - n), suffix);
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of the first "URL=" line; false when the file does not open.
bool ReadShortcut(const std::string& path, std::string& address)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string bytes(static_cast<std::size_t>(kMaxShortcutSize), '\0');
    file.read(bytes.data(), kMaxShortcutSize);
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    address.clear();
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = Trim(bytes.substr(start, end - start));
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && EqualsNoCase(Trim(line.substr(0, equals)), "URL")) {
            address = Trim(line.substr(equals + 1));
            return true;
        }
        start = end + 1;
    }
    return true;
}

// Web addresses only: a browser is the one program a shortcut may start.
// Control characters are refused (they have no place in an address).
bool IsWebAddress(const std::string& address)
{
    if (!StartsWithNoCase(address, "http://") && !StartsWithNoCase(address, "https://"))
        return false;
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// What xdg-open's exit status says (its manual's codes).
std::string OpenerFailure(int status)
{
    if (WIFSIGNALED(status))
        return "it was ended by signal " + std::to_string(WTERMSIG(status));
    const int code = WEXITSTATUS(status);
    const char* what = code == 3   ? "no program for web addresses was found"
                       : code == 4 ? "the program for web addresses failed"
                                   : "it failed";
    return std::string(what) + ", status " + std::to_string(code);
}

// Starts `xdg-open ADDRESS` (found on the PATH; the address is one argument,
// no shell reads it) and reaps it in the background, telling of a failed end.
bool OpenAddress(const std::string& address)
{
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The opener gets the surroundings the game was given, not those the
    // game made for itself.
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
    platform::win32::detail::ChildStartSurroundings(attributes, actions);
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "No program opens web addresses here (xdg-open: %s): %s is not opened\n",
                     std::strerror(error), address.c_str());
        std::fflush(stderr);
        return false;
    }
    Launches& launches = L();
    {
        std::lock_guard<std::mutex> guard(launches.lock);
        ++launches.running;
    }
    std::thread([pid, address] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        Launches& l = L();
        std::unique_lock<std::mutex> guard(l.lock);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "xdg-open could not open %s (%s)\n", address.c_str(), OpenerFailure(status).c_str());
            std::fflush(stderr);
            if (l.failed)
                l.failed(address);
        }
        --l.running;
        l.ended.notify_all();
    }).detach();
    return true;
}

} // namespace

HMODULE ShellExecuteA(HWND__*, const char* operation, const char* file, const char*, const char*, int)
{
    if (operation && !EqualsNoCase(operation, "open"))
        return Result(SE_ERR_NOASSOC);
    if (!file || !*file)
        return Result(SE_ERR_FNF);
    const std::string path = file;
    if (access(path.c_str(), F_OK) != 0)
        return Result(SE_ERR_FNF);
    // Programs and documents are not opened on this platform.
    if (!EndsWithNoCase(path, ".url"))
        return Result(SE_ERR_NOASSOC);
    std::string address;
    if (!ReadShortcut(path, address))
        return Result(SE_ERR_FNF);
    if (!IsWebAddress(address))
        return Result(SE_ERR_NOASSOC);
    if (!OpenAddress(address))
        return Result(SE_ERR_NOASSOC);
    return Result(42);
}

void SetShellOpenFailureHandler(std::function<void(const std::string& address)> handler)
{
    Launches& launches = L();
    std::lock_guard<std::mutex> guard(launches.lock);
    launches.failed = std::move(handler);
}

namespace platform::shell_test {

bool WaitForLaunches(int milliseconds)
{
    Launches& launches = L();
    std::unique_lock<std::mutex> guard(launches.lock);
    return launches.ended.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                   [&] { return launches.running == 0; });
}

} // namespace platform::shell_test
