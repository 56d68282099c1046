// netget_server [--route PATH=FILE]... -- PROGRAM [ARG...]
//
// Runs PROGRAM while an HTTP test server listens on 127.0.0.1, for the
// command-line checks of the network tools: "@PORT@" in any ARG becomes the
// server's port. The server answers PATH with the file's bytes, "/hang" never,
// and anything else with 404. Exits with PROGRAM's status (2 on bad usage,
// 125 when PROGRAM cannot run); PROGRAM's output goes straight through.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/http_test_server.h"

extern char** environ;

int main(int argc, char** argv)
{
    vexo_test::HttpTestServer server;
    server.Route("/hang", vexo_test::Hanging());
    int i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; ++i) {
        const std::string route = argv[i];
        if (route != "--route" || i + 1 >= argc) {
            std::fputs("usage: netget_server [--route PATH=FILE]... -- PROGRAM [ARG...]\n", stderr);
            return 2;
        }
        const std::string pair = argv[++i];
        const std::size_t at = pair.find('=');
        std::ifstream file(pair.substr(at == std::string::npos ? pair.size() : at + 1), std::ios::binary);
        if (at == std::string::npos || !file) {
            std::fprintf(stderr, "netget_server: cannot serve %s\n", pair.c_str());
            return 2;
        }
        server.Route(pair.substr(0, at), vexo_test::Answer(std::string(std::istreambuf_iterator<char>(file), {})));
    }
    if (i + 1 >= argc) {
        std::fputs("usage: netget_server [--route PATH=FILE]... -- PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    std::vector<std::string> arguments;
    for (int a = i + 1; a < argc; ++a) {
        std::string argument = argv[a];
        for (std::size_t at; (at = argument.find("@PORT@")) != std::string::npos;)
            argument.replace(at, 6, std::to_string(server.GetPort()));
        arguments.push_back(argument);
    }
    std::vector<char*> pointers;
    for (auto& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::fflush(stdout);
    pid_t child = 0;
    if (posix_spawn(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) {
        std::fprintf(stderr, "netget_server: cannot run %s\n", pointers[0]);
        return 125;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {}
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A death is named, not only passed on as a status.
    const char* name = sigabbrev_np(WTERMSIG(status));
    std::fprintf(stderr, "netget_server: %s was killed by signal %d, SIG%s\n", pointers[0], WTERMSIG(status),
                 name ? name : "?");
    return 128 + WTERMSIG(status);
}
