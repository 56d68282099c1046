#pragma once
// A benchmark's measuring child process: a forked copy of the benchmark that
// runs one piece of work and hands its figures back through a pipe, while the
// parent keeps what it said on stderr and learns how it ended, so that a
// child that ended without its figures can be told apart (the status it
// exited with, the signal that ended it, its last words).
#include <sys/types.h>

#include <functional>
#include <string>

namespace bench_support {

// What the parent knows once a child has ended.
struct ChildEnd {
    pid_t pid = -1;
    // Everything the child wrote into its figures pipe.
    std::string figures;
    // The end of what the child wrote on stderr (the last lines, at most
    // kLastWordsBytes of them); all of it was passed on to the parent's
    // stderr as it came.
    std::string lastWords;
    // The status waitpid gave; -1 when the child could not be started or
    // waited for (`failure` says why).
    int status = -1;
    std::string failure;

    static constexpr std::size_t kLastWordsBytes = 2048;

    // It exited with status 0.
    bool EndedWell() const;
    // How it ended, for a message: "exited with status 3", "was ended by
    // signal 11 (Segmentation fault)", with its last words after a colon
    // when it said any ("exited with status 3; its last words: ...").
    std::string Ending() const;
};

// Reads the child's figures pipe `figures` and its stderr pipe `words` (the
// read ends; the parent has closed the write ends) to their ends, retrying
// reads a signal interrupts and passing the child's stderr on to its own,
// closes them, and waits for the child.
ChildEnd AwaitChild(pid_t child, int figures, int words);

// Forks; the child runs `work` with its stderr led into a pipe of the
// parent, writes what `work` answered into its figures pipe and exits with
// status 0 (or dies as `work` makes it); the parent awaits it (AwaitChild).
ChildEnd RunChild(const std::function<std::string()>& work);

} // namespace bench_support
