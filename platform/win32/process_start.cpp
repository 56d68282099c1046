// The standard streams opened where they are closed, the file-size signal
// ignored, and the lock of one instance per user, over POSIX (flock on a
// file in the user's private folder of published windows).
#include "platform/win32/process_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win32/private/window_registry.h"

namespace platform::win32 {

namespace {

// Before the static constructors of the program, which may open files
// (the libraries the program loads open theirs and close them again).
__attribute__((constructor(101))) void OpenClosedStandardStreamsFirst()
{
    OpenClosedStandardStreams();
    IgnoreFileSizeLimitSignal();
}

} // namespace

void OpenClosedStandardStreams()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open answers the lowest free number: this one, since the lower
        // ones are open by now.
        const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            // Not this number after all (a thread opened a file meanwhile):
            // put it in place.
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

void IgnoreFileSizeLimitSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

InstanceLock::InstanceLock(const std::string& name)
{
    const std::string folder = registry::Folder();
    if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
        return;
    m_descriptor = open((folder + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_descriptor < 0)
        return;
    m_state = State::Taken;
    TryAgain();
}

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::TryAgain()
{
    if (m_state != State::Taken)
        return m_state == State::Held;
    int result;
    do
        result = flock(m_descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_state = State::Held;
        return true;
    }
    if (errno != EWOULDBLOCK) {
        // Locks are not to be had there (a file system without them).
        Release();
    }
    return false;
}

void InstanceLock::Release()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
    m_state = State::Unusable;
}

} // namespace platform::win32
