// The program the player starts (launcher.h): holds back the requests to end
// the game and starts the game beside it in its place. Linked statically: it
// loads no library, so nothing comes before its first step.
#include "launcher.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};

// The folder of the file a path leads to ("" when there is none), with a
// trailing "/".
bool FolderOf(const char* path, char* folder, size_t size)
{
    const char* slash = strrchr(path, '/');
    if (!slash)
        return false;
    const size_t length = static_cast<size_t>(slash - path) + 1;
    if (length >= size)
        return false;
    memcpy(folder, path, length);
    folder[length] = '\0';
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    sigset_t requests, before;
    sigemptyset(&requests);
    for (const int request : kRequests)
        sigaddset(&requests, request);
    sigprocmask(SIG_BLOCK, &requests, &before);
    // The game lets in only what was held back here.
    unsigned long held = 0;
    for (const int request : kRequests)
        if (!sigismember(&before, request))
            held |= 1ul << request;
    char number[32];
    snprintf(number, sizeof number, "%lu", held);
    setenv(platform::launcher::kHeldRequestsVariable, number, 1);

    // Beside this program: the file its path leads to (an installed link in
    // a bin/ folder leads to the program beside the game), else the path it
    // was started by.
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    char game[PATH_MAX + sizeof platform::launcher::kGameFileName];
    bool found = false;
    if (length > 0 && length < static_cast<ssize_t>(sizeof self - 1)) {
        self[length] = '\0';
        found = FolderOf(self, game, PATH_MAX);
    }
    if (!found && argc > 0 && argv[0])
        found = FolderOf(argv[0], game, PATH_MAX);
    if (!found)
        strcpy(game, "./");
    strcat(game, platform::launcher::kGameFileName);
    char* fallback[] = {game, nullptr};
    execv(game, argc > 0 ? argv : fallback);
    const int error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    fprintf(stderr, "The game %s cannot be started: %s\n", game, strerror(error));
    return 1;
}
