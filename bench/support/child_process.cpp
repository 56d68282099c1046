#include "bench/support/child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bench_support {

namespace {

// Writes all of text to fd, retrying what a signal interrupts; false when
// the other end is gone.
bool WriteAll(int fd, const std::string& text)
{
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The last lines of text within `limit` bytes (a line cut at the front when
// a single one is longer), without the final line break.
std::string Tail(const std::string& text, std::size_t limit)
{
    std::string tail = text;
    while (!tail.empty() && tail.back() == '\n')
        tail.pop_back();
    if (tail.size() > limit) {
        tail.erase(0, tail.size() - limit);
        const std::size_t lineStart = tail.find('\n');
        if (lineStart != std::string::npos && lineStart + 1 < tail.size())
            tail.erase(0, lineStart + 1);
    }
    return tail;
}

} // namespace

bool ChildEnd::EndedWell() const
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ChildEnd::Ending() const
{
    std::string ending;
    if (status == -1)
        ending = failure.empty() ? "was not waited for" : failure;
    else if (WIFEXITED(status))
        ending = "exited with status " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        ending = "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")" +
                 (WCOREDUMP(status) ? ", core dumped" : "");
    else
        ending = "ended with wait status " + std::to_string(status);
    if (!lastWords.empty())
        ending += "; its last words: " + lastWords;
    return ending;
}

ChildEnd AwaitChild(pid_t child, int figures, int words)
{
    ChildEnd end;
    end.pid = child;
    // The whole of stderr is kept only up to twice the tail, then cut back.
    std::string said;
    pollfd fds[2] = {{figures, POLLIN, 0}, {words, POLLIN, 0}};
    for (int open = 2; open > 0;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            end.failure = std::string("its pipes could not be read: ") + std::strerror(errno);
            break;
        }
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || fd.revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0) {
                close(fd.fd);
                fd.fd = -1;
                --open;
                continue;
            }
            if (&fd == &fds[0]) {
                end.figures.append(buffer, static_cast<std::size_t>(n));
            } else {
                std::fwrite(buffer, 1, static_cast<std::size_t>(n), stderr);
                said.append(buffer, static_cast<std::size_t>(n));
                if (said.size() > 2 * ChildEnd::kLastWordsBytes)
                    said.erase(0, said.size() - ChildEnd::kLastWordsBytes - 1);
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    std::fflush(stderr);
    end.lastWords = Tail(said, ChildEnd::kLastWordsBytes);
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {}
    if (waited == child)
        end.status = status;
    else if (end.failure.empty())
        end.failure = std::string("could not be waited for: ") + std::strerror(errno);
    return end;
}

ChildEnd RunChild(const std::function<std::string()>& work)
{
    int figures[2];
    int words[2];
    if (pipe(figures) != 0) {
        ChildEnd end;
        end.failure = std::string("had no pipe: ") + std::strerror(errno);
        return end;
    }
    if (pipe(words) != 0) {
        close(figures[0]);
        close(figures[1]);
        ChildEnd end;
        end.failure = std::string("had no pipe: ") + std::strerror(errno);
        return end;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        for (const int fd : {figures[0], figures[1], words[0], words[1]})
            close(fd);
        ChildEnd end;
        end.failure = std::string("could not be started: ") + std::strerror(errno);
        return end;
    }
    if (child == 0) {
        close(figures[0]);
        close(words[0]);
        dup2(words[1], STDERR_FILENO);
        close(words[1]);
        const std::string text = work();
        WriteAll(figures[1], text);
        close(figures[1]);
        std::fflush(nullptr);
        _exit(0);
    }
    close(figures[1]);
    close(words[1]);
    return AwaitChild(child, figures[0], words[0]);
}

} // namespace bench_support
