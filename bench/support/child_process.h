#pragma once
// The parent's side of a benchmark's measuring child process: what it
// writes into a pipe, and how it ended.
#include <sys/types.h>

#include <string>

namespace bench_support {

// Everything written into the pipe's read end fd until its write ends are
// closed; then closes fd.
std::string ReadUntilClosed(int fd);

// Waits for the child to end; whether it ended with status 0.
bool EndedWell(pid_t child);

} // namespace bench_support
