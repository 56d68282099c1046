// Why an X display could not be used, asked of its server on a connection of
// our own: a server of the test's own (an abstract socket on a display
// number nobody else holds) answers the connection setup as real servers
// do, and the answer is told truly, whatever errno the caller's earlier
// calls left behind.
#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/win32/private/x11_server_probe.h"

namespace {

using platform::win32::detail::AskXServer;
using platform::win32::detail::DescribeXServerAnswer;
using platform::win32::detail::XServerAnswer;

// A listening abstract socket on the first display number from 700 up that
// nobody holds; answers each connection's setup, one at a time, with `reply`
// (after reading the setup's 12-byte head), or holds it unanswered when
// `reply` is empty, or closes it unanswered when `closeAtOnce`; or, with
// `answer` given, leaves the answer to it (given the connection).
class X11ProbeServer {
public:
    X11ProbeServer(std::string reply, bool closeAtOnce = false, std::function<void(int)> answer = nullptr)
        : reply_(std::move(reply)), closeAtOnce_(closeAtOnce), answer_(std::move(answer))
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (number_ = 700; number_ < 1000; ++number_) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number_);
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0)
                break;
        }
        listen(fd_, 4);
        serving_ = std::thread([this] { Serve(); });
    }
    ~X11ProbeServer()
    {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        serving_.join();
    }
    std::string Display() const { return ":" + std::to_string(number_); }

private:
    void Serve()
    {
        for (;;) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            Answer(client);
        }
    }
    void Answer(int client)
    {
        if (!closeAtOnce_) {
            char head[12];
            std::size_t got = 0;
            while (got < sizeof head) {
                const ssize_t n = read(client, head + got, sizeof head - got);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            if (answer_)
                answer_(client);
            else if (!reply_.empty())
                (void)!write(client, reply_.data(), reply_.size());
            // Held until the asker closes its end.
            char rest[256];
            while (read(client, rest, sizeof rest) > 0) {
            }
        }
        close(client);
    }

    std::string reply_;
    bool closeAtOnce_;
    std::function<void(int)> answer_;
    int fd_ = -1;
    int number_ = 0;
    std::thread serving_;
};

// A setup reply: status, its second byte, the protocol version 11.0 and the
// text padded to 4 bytes, its length in 4-byte units.
std::string X11ProbeReply(unsigned char status, const std::string& text)
{
    std::string padded = text;
    padded.append((4 - text.size() % 4) % 4, '\0');
    std::string reply;
    reply.push_back(static_cast<char>(status));
    reply.push_back(static_cast<char>(status == 0 ? text.size() : 0));
    reply += std::string("\x0b\x00\x00\x00", 4);
    const std::uint16_t units = static_cast<std::uint16_t>(padded.size() / 4);
    reply.push_back(static_cast<char>(units & 0xFF));
    reply.push_back(static_cast<char>(units >> 8));
    return reply + padded;
}

TEST(X11ServerProbe, TellsWhatTheServerAnswered)
{
    struct Case {
        const char* name;
        std::string reply;
        bool closeAtOnce;
        XServerAnswer::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {"out of client slots", X11ProbeReply(0, "Maximum number of clients reached"), false,
         XServerAnswer::Kind::Refused, "the server refused the connection: Maximum number of clients reached"},
        {"asks for a cookie", X11ProbeReply(2, "Authorization required, but no authorization protocol specified\n"),
         false, XServerAnswer::Kind::Authenticate,
         "the server asks for authentication: Authorization required, but no authorization protocol specified"},
        {"accepts", X11ProbeReply(1, std::string(32, '\0')), false, XServerAnswer::Kind::Accepted, "it answers now"},
        {"closes unasked", "", true, XServerAnswer::Kind::Refused, "the server refused the connection"},
        {"never answers", "", false, XServerAnswer::Kind::Silent, "the server took the connection but did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X11ProbeServer server(c.reply, c.closeAtOnce);
        // What an earlier failed call left behind tells nothing.
        errno = ENOENT;
        const XServerAnswer answer = AskXServer(server.Display(), 300);
        EXPECT_EQ(answer.kind, c.kind);
        EXPECT_EQ(DescribeXServerAnswer(answer), c.text);
        // The forms of the same local display.
        EXPECT_EQ(AskXServer("unix" + server.Display() + ".0", 300).kind, c.kind);
    }
}

// The asker held from the processor (a signal's handler on its thread) from
// the moment the server read its question until after its deadline, while
// the server's refusal came: the answer waiting there is read, where it was
// lost as no answer in time (as on a busy machine, now and then).
namespace held_asker {
int g_client = -1;
std::string g_reply;
std::chrono::steady_clock::time_point g_until;

void AnswerAndHold(int)
{
    (void)!write(g_client, g_reply.data(), g_reply.size());
    while (std::chrono::steady_clock::now() < g_until) {
    }
}
} // namespace held_asker

TEST(X11ServerProbe, AnAnswerThatCameWhileTheAskerWasHeldPastItsDeadlineIsRead)
{
    constexpr int kWaitMs = 200;
    struct sigaction hold {}, previous {};
    hold.sa_handler = held_asker::AnswerAndHold;
    sigemptyset(&hold.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &hold, &previous), 0);
    held_asker::g_reply = X11ProbeReply(0, "Maximum number of clients reached");
    const pthread_t asker = pthread_self();
    X11ProbeServer server("", false, [asker](int client) {
        held_asker::g_client = client;
        // Past the asker's deadline, which it set once its question was sent.
        held_asker::g_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs + 100);
        pthread_kill(asker, SIGUSR1);
    });
    const XServerAnswer answer = AskXServer(server.Display(), kWaitMs);
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_EQ(DescribeXServerAnswer(answer), "the server refused the connection: Maximum number of clients reached");
}

TEST(X11ServerProbe, NoServerIsToldWithTheConnectionsOwnError)
{
    // A number the test holds and does not listen on: neither socket takes
    // the connection.
    const int holder = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int number = 700;
    for (; number < 1000; ++number) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        if (access(path.c_str(), F_OK) == 0)
            continue;
        if (bind(holder, reinterpret_cast<sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size())) == 0)
            break;
    }
    errno = EACCES;
    const XServerAnswer answer = AskXServer(":" + std::to_string(number), 300);
    close(holder);
    EXPECT_EQ(answer.kind, XServerAnswer::Kind::NoServer);
    EXPECT_EQ(DescribeXServerAnswer(answer), "no X server answers there (No such file or directory)");
}

TEST(X11ServerProbe, LeavesOtherFormsOfDisplayNamesToXlib)
{
    for (const char* display : {"", "nonumber", "host::0", "/tmp/launch-socket", ":x"}) {
        SCOPED_TRACE(display);
        const XServerAnswer answer = AskXServer(display, 100);
        EXPECT_EQ(answer.kind, XServerAnswer::Kind::NotAsked);
        EXPECT_EQ(DescribeXServerAnswer(answer), "");
    }
}

} // namespace
