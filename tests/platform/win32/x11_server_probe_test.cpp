// Why an X display could not be used, asked of its server on a connection of
// our own: a server of the test's own (an abstract socket on a display
// number nobody else holds) answers the connection setup as real servers
// do, and the answer is told truly, whatever errno the caller's earlier
// calls left behind.
#include <gtest/gtest.h>

#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/private/x11_server_probe.h"
#include "tests/support/wait.h"

namespace {

using platform::win32::detail::AskXServer;
using platform::win32::detail::DescribeXServerAnswer;
using platform::win32::detail::ParseXDisplayName;
using platform::win32::detail::XAuthorityHost;
using platform::win32::detail::XAuthorityHostOf;
using platform::win32::detail::XDisplayName;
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
                (void)!send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL); // the asker may have left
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
    // Held without running, as a thread the scheduler leaves waiting is.
    const timespec step{0, 10'000'000};
    while (std::chrono::steady_clock::now() < g_until)
        nanosleep(&step, nullptr);
}
} // namespace held_asker

TEST(X11ServerProbe, AnAnswerThatCameWhileTheAskerWasHeldPastItsDeadlineIsRead)
{
    // Long enough that the server reads the question well within it on a
    // busy machine: the hold, not the server's pace, must carry the asker
    // past its deadline.
    constexpr int kWaitMs = 1000;
    struct sigaction hold {}, previous {};
    hold.sa_handler = held_asker::AnswerAndHold;
    sigemptyset(&hold.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &hold, &previous), 0);
    held_asker::g_reply = X11ProbeReply(0, "Maximum number of clients reached");
    const pthread_t asker = pthread_self();
    XServerAnswer answer;
    {
        X11ProbeServer server("", false, [asker](int client) {
            held_asker::g_client = client;
            // Past the asker's deadline, which it set once its question was sent.
            held_asker::g_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs + 100);
            pthread_kill(asker, SIGUSR1);
        });
        answer = AskXServer(server.Display(), kWaitMs);
    }
    // Only once the server is gone: a signal it sent late, after the asker
    // gave up, finds the handler, not the default that ends the process.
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
    for (const char* display : {"", "nonumber", "/tmp/launch-socket", ":x"}) {
        SCOPED_TRACE(display);
        const XServerAnswer answer = AskXServer(display, 100);
        EXPECT_EQ(answer.kind, XServerAnswer::Kind::NotAsked);
        EXPECT_EQ(DescribeXServerAnswer(answer), "");
    }
}

TEST(X11ServerProbe, ReadsTheDisplayNameAsLibxcbDoes)
{
    struct Case {
        const char* display;
        bool parsed;
        bool hasProtocol;
        const char* protocol;
        const char* host;
        int number;
        int screen;
    };
    const Case cases[] = {
        {":0", true, false, "", "", 0, 0},
        {":0400", true, false, "", "", 400, 0}, // display 400, not the socket X0400
        {":7.2", true, false, "", "", 7, 2},
        {": 7", true, false, "", "", 7, 0},
        {":+7", true, false, "", "", 7, 0},
        {"unix:3", true, false, "", "unix", 3, 0},
        {"unix/:3.1", true, true, "unix", "", 3, 1},
        {"tcp/localhost:3", true, true, "tcp", "localhost", 3, 0},
        {"inet6/[::1]:12", true, true, "inet6", "[::1]", 12, 0},
        {"127.0.1.1:5", true, false, "", "127.0.1.1", 5, 0},
        {"a/b/c:5", true, true, "a/b", "c", 5, 0},
        {"host::0", true, false, "", "host:", 0, 0},
        {"", false, false, "", "", 0, 0},
        {"nonumber", false, false, "", "", 0, 0},
        {":x", false, false, "", "", 0, 0},
        {":1.", false, false, "", "", 0, 0},
        {":1.x", false, false, "", "", 0, 0},
        {":1.2.3", false, false, "", "", 0, 0},
        {":1x", false, false, "", "", 0, 0},
        {"/tmp/launch-socket", false, false, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        XDisplayName name;
        ASSERT_EQ(ParseXDisplayName(c.display, name), c.parsed);
        if (!c.parsed)
            continue;
        EXPECT_EQ(name.hasProtocol, c.hasProtocol);
        EXPECT_EQ(name.protocol, c.protocol);
        EXPECT_EQ(name.host, c.host);
        EXPECT_EQ(name.number, c.number);
        EXPECT_EQ(name.screen, c.screen);
    }
}

// The families of the X protocol's host addresses (<X11/X.h>, whose other
// names would reach every test file after this one).
constexpr int kX11FamilyInternet = 0;
constexpr int kX11FamilyInternet6 = 6;

TEST(X11ServerProbe, LooksUpTheCookieUnderTheHostLibxcbDoes)
{
    struct Case {
        const char* name;
        int addressFamily;
        const char* address;
        int family;
        std::string bytes;
    };
    const Case cases[] = {
        {"127.0.0.1", AF_INET, "127.0.0.1", FamilyLocal, ""},
        {"127.0.1.1 is no local host", AF_INET, "127.0.1.1", kX11FamilyInternet, std::string("\x7f\x00\x01\x01", 4)},
        {"another host", AF_INET, "10.1.2.3", kX11FamilyInternet, std::string("\x0a\x01\x02\x03", 4)},
        {"::1", AF_INET6, "::1", FamilyLocal, ""},
        {"::ffff:127.0.0.1", AF_INET6, "::ffff:127.0.0.1", FamilyLocal, ""},
        {"::ffff:127.0.1.1", AF_INET6, "::ffff:127.0.1.1", kX11FamilyInternet, std::string("\x7f\x00\x01\x01", 4)},
        {"fe80::1", AF_INET6, "fe80::1", kX11FamilyInternet6,
         std::string("\xfe\x80\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01", 16)},
        {"a Unix socket", AF_UNIX, "", FamilyLocal, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sockaddr_storage peer{};
        peer.ss_family = static_cast<sa_family_t>(c.addressFamily);
        if (c.addressFamily == AF_INET) {
            ASSERT_EQ(inet_pton(AF_INET, c.address, &reinterpret_cast<sockaddr_in*>(&peer)->sin_addr), 1);
        }
        if (c.addressFamily == AF_INET6) {
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &reinterpret_cast<sockaddr_in6*>(&peer)->sin6_addr), 1);
        }
        XAuthorityHost host;
        ASSERT_TRUE(XAuthorityHostOf(reinterpret_cast<const sockaddr*>(&peer), host));
        EXPECT_EQ(host.family, c.family);
        EXPECT_EQ(host.address, c.bytes);
    }
    sockaddr_storage other{};
    other.ss_family = AF_PACKET;
    XAuthorityHost host;
    EXPECT_FALSE(XAuthorityHostOf(reinterpret_cast<const sockaddr*>(&other), host));
}

// The probe asked on a thread of the test's own, waited for as long as a
// busy machine may need: an ask that never ends fails the test (its thread
// is left where it hangs) instead of holding it until CTest's limit.
std::optional<XServerAnswer> AskedInTime(const std::string& display, int waitMs)
{
    struct Asked {
        std::mutex lock;
        std::optional<XServerAnswer> answer;
    };
    auto asked = std::make_shared<Asked>();
    std::thread([asked, display, waitMs] {
        XServerAnswer answer = AskXServer(display, waitMs);
        std::lock_guard<std::mutex> guard(asked->lock);
        asked->answer = answer;
    }).detach();
    const bool ended = vexo_test::WaitFor("the probe of " + display + " to end", [&] {
        std::lock_guard<std::mutex> guard(asked->lock);
        return asked->answer.has_value();
    });
    EXPECT_TRUE(ended) << "the probe of " << display << " did not end";
    std::lock_guard<std::mutex> guard(asked->lock);
    return asked->answer;
}

// A Unix socket on a display number of its own (an abstract one, from 700
// up) that listens and never takes a connection, its queue of waiting
// connections filled: a further connection waits in connect().
class X11FullUnixServer {
public:
    X11FullUnixServer()
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (number_ = 700; number_ < 1000; ++number_) {
            const sockaddr_un address = Address();
            if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), Length()) == 0)
                break;
        }
        listen(fd_, 0);
        // Waiting clients until the next one is refused for a full queue.
        for (int i = 0; i < 16; ++i) {
            const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const sockaddr_un address = Address();
            const bool queued = connect(client, reinterpret_cast<const sockaddr*>(&address), Length()) == 0;
            full_ = !queued && errno == EAGAIN;
            if (!queued) {
                close(client);
                break;
            }
            clients_.push_back(client);
        }
    }
    ~X11FullUnixServer()
    {
        for (const int client : clients_)
            close(client);
        close(fd_);
    }
    bool Full() const { return full_; }
    int Number() const { return number_; }

private:
    sockaddr_un Address() const
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number_);
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        return address;
    }
    socklen_t Length() const
    {
        return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + ("/tmp/.X11-unix/X" + std::to_string(number_)).size());
    }

    int fd_ = -1;
    int number_ = 0;
    bool full_ = false;
    std::vector<int> clients_;
};

// A TCP port 6000 + N of a loopback address (N of its own, from 700 up)
// that listens and never takes a connection, its queue of accepted
// connections filled: the system drops a further connection's SYN, as a
// host that drops them does, and the connection waits.
class X11FullTcpServer {
public:
    explicit X11FullTcpServer(const char* host)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, host, &address.sin_addr);
        for (number_ = 700; number_ < 1000; ++number_) {
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + number_));
            if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                break;
        }
        listen(fd_, 0);
        // A connection made, and in the queue once the listener counts it:
        // with room for none, the queue is full.
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            clients_.push_back(client);
        else
            close(client);
        full_ = vexo_test::WaitFor("the listener to count its waiting connection", [&] {
            tcp_info info{};
            socklen_t size = sizeof info;
            // For a listener: the queue's length, and its room.
            return getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_unacked > info.tcpi_sacked;
        });
    }
    ~X11FullTcpServer()
    {
        for (const int client : clients_)
            close(client);
        close(fd_);
    }
    bool Full() const { return full_; }
    int Number() const { return number_; }

private:
    int fd_ = -1;
    int number_ = 0;
    bool full_ = false;
    std::vector<int> clients_;
};

TEST(X11ServerProbe, GivesUpAConnectionNobodyTakesAtTheDeadline)
{
    {
        SCOPED_TRACE("a Unix socket whose server takes no connection");
        X11FullUnixServer server;
        ASSERT_TRUE(server.Full());
        const std::optional<XServerAnswer> answer = AskedInTime(":" + std::to_string(server.Number()), 300);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->kind, XServerAnswer::Kind::NotTaken);
        EXPECT_EQ(DescribeXServerAnswer(*answer), "the connection was not taken");
    }
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(std::string("TCP to ") + host + ", whose SYN is dropped");
        X11FullTcpServer server("127.0.0.1");
        ASSERT_TRUE(server.Full());
        const std::optional<XServerAnswer> answer = AskedInTime(host + (":" + std::to_string(server.Number())), 300);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->kind, XServerAnswer::Kind::NotTaken);
        EXPECT_EQ(DescribeXServerAnswer(*answer), "the connection was not taken");
    }
}

TEST(X11ServerProbe, AsksTheDisplayTheNameMeansAsLibxcbDoes)
{
    X11ProbeServer server(X11ProbeReply(1, std::string(32, '\0')));
    const std::string number = server.Display().substr(1);
    // One display, however it is written; ":0N" is display N.
    for (const std::string& display : {":0" + number, ":00" + number + ".0", "unix:" + number,
                                       "unix/:" + number, "unix/unix:" + number, ": " + number, ":+" + number}) {
        SCOPED_TRACE(display);
        const std::optional<XServerAnswer> answer = AskedInTime(display, 2000);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(DescribeXServerAnswer(*answer), "it answers now");
    }
    // A protocol that reaches no local socket makes no connection there.
    EXPECT_EQ(AskXServer("tcp/:" + number, 300).kind, XServerAnswer::Kind::NotAsked);
}

// XAUTHORITY set for the test and put back after it.
class X11AuthorityVariable {
public:
    explicit X11AuthorityVariable(const std::string& file)
    {
        if (const char* was = std::getenv("XAUTHORITY"))
            was_ = was;
        setenv("XAUTHORITY", file.c_str(), 1);
    }
    ~X11AuthorityVariable()
    {
        if (was_)
            setenv("XAUTHORITY", was_->c_str(), 1);
        else
            unsetenv("XAUTHORITY");
    }

private:
    std::optional<std::string> was_;
};

// A folder of the test's own, removed with what it holds.
class X11ProbeFolder {
public:
    X11ProbeFolder()
    {
        char name[] = "/tmp/x11-probe-XXXXXX";
        path_ = mkdtemp(name) ? name : "";
    }
    ~X11ProbeFolder()
    {
        if (!path_.empty())
            (void)!std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// One entry of an Xauthority file: family, address, display number, name
// and data, each length first, most significant byte first.
std::string X11AuthorityEntry(std::uint16_t family, const std::string& address, const std::string& number,
                              const std::string& cookie)
{
    std::string entry;
    const auto put = [&entry](const std::string& text) {
        entry.push_back(static_cast<char>(text.size() >> 8));
        entry.push_back(static_cast<char>(text.size() & 0xFF));
        entry += text;
    };
    entry.push_back(static_cast<char>(family >> 8));
    entry.push_back(static_cast<char>(family & 0xFF));
    put(address);
    put(number);
    put("MIT-MAGIC-COOKIE-1");
    put(cookie);
    return entry;
}

// A TCP X server on a loopback address and the port of display `number`
// that accepts a client who sends `cookie`, and asks any other for
// authentication.
class X11CookieServer {
public:
    X11CookieServer(const char* host, int number, std::string cookie) : cookie_(std::move(cookie))
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, host, &address.sin_addr);
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
        listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0;
        serving_ = std::thread([this] { Serve(); });
    }
    ~X11CookieServer()
    {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        serving_.join();
    }
    bool Listening() const { return listening_; }

private:
    static bool ReadExactly(int fd, std::string& data, std::size_t size)
    {
        data.resize(size);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = read(fd, data.data() + got, size - got);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    void Serve()
    {
        for (;;) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            std::string head, name, data;
            if (ReadExactly(client, head, 12)) {
                const auto card16 = [&head](std::size_t at) {
                    return static_cast<std::size_t>(static_cast<unsigned char>(head[at]) |
                                                    (static_cast<unsigned char>(head[at + 1]) << 8));
                };
                const std::size_t nameSize = card16(6), dataSize = card16(8);
                if (ReadExactly(client, name, (nameSize + 3) / 4 * 4) &&
                    ReadExactly(client, data, (dataSize + 3) / 4 * 4)) {
                    const std::string reply = data.substr(0, dataSize) == cookie_
                                                  ? X11ProbeReply(1, std::string(32, '\0'))
                                                  : X11ProbeReply(2, "Authorization required");
                    (void)!send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
                }
            }
            char rest[256];
            while (read(client, rest, sizeof rest) > 0) {
            }
            close(client);
        }
    }

    std::string cookie_;
    int fd_ = -1;
    bool listening_ = false;
    std::thread serving_;
};

TEST(X11ServerProbe, SendsTheCookieLibxcbWouldSend)
{
    char hostName[256] = {};
    ASSERT_EQ(gethostname(hostName, sizeof hostName - 1), 0);
    const std::string localCookie(16, 'L'), otherCookie(16, 'O');
    X11ProbeFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // A number whose port is free on both addresses.
    int number = 700;
    std::unique_ptr<X11CookieServer> local, other;
    for (; number < 1000; ++number) {
        local = std::make_unique<X11CookieServer>("127.0.0.1", number, localCookie);
        other = std::make_unique<X11CookieServer>("127.0.1.1", number, otherCookie);
        if (local->Listening() && other->Listening())
            break;
    }
    ASSERT_LT(number, 1000);
    const std::string display = std::to_string(number);
    struct Case {
        const char* name;
        std::string entries;
        const char* asked;
        const char* told;
    };
    const std::string localEntry = X11AuthorityEntry(FamilyLocal, hostName, display, localCookie);
    const std::string otherEntry =
        X11AuthorityEntry(kX11FamilyInternet, std::string("\x7f\x00\x01\x01", 4), display, otherCookie);
    const Case cases[] = {
        {"this machine's cookie for 127.0.0.1", localEntry, "127.0.0.1", "it answers now"},
        {"only this machine's cookie, for 127.0.1.1", localEntry, "127.0.1.1",
         "the server asks for authentication: Authorization required"},
        {"the address's own cookie for 127.0.1.1", localEntry + otherEntry, "127.0.1.1", "it answers now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.Path() + "/authority";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.entries;
        X11AuthorityVariable variable(file);
        const std::optional<XServerAnswer> answer = AskedInTime(std::string(c.asked) + ":" + display, 2000);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(DescribeXServerAnswer(*answer), c.told);
    }
}

TEST(X11ServerProbe, TellsACookieFileThatCannotBeReadInTime)
{
    X11ProbeServer server(X11ProbeReply(1, std::string(32, '\0')));
    X11ProbeFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string fifo = folder.Path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        XServerAnswer::Kind kind;
        std::string told;
    };
    const Case cases[] = {
        // Opening it waits for a writer that never comes.
        {fifo, XServerAnswer::Kind::Unreadable,
         "the Xauthority file \"" + fifo + "\" (XAUTHORITY) could not be read (a FIFO)"},
        // It never ends.
        {"/dev/zero", XServerAnswer::Kind::Unreadable,
         "the Xauthority file \"/dev/zero\" (XAUTHORITY) could not be read (a character device)"},
        // Empty: no cookie, and the server answers.
        {"/dev/null", XServerAnswer::Kind::Accepted, "it answers now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        X11AuthorityVariable variable(c.file);
        const std::optional<XServerAnswer> answer = AskedInTime(server.Display(), 300);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->kind, c.kind);
        EXPECT_EQ(DescribeXServerAnswer(*answer), c.told);
    }
    // The reader left waiting on the FIFO is let go.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
        close(writer);
}

} // namespace
