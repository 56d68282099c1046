// What the X server of a display answers a new client, asked on a
// connection of our own (private/x11_server_probe.h).
#include "platform/win32/private/x11_server_probe.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win32/start_watch.h"

namespace platform::win32::detail {

namespace {

// The X protocol's version and the one authority kind asked for here.
constexpr std::uint16_t kProtocolMajor = 11;
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";
// The connection setup's answers (the first byte of the reply).
constexpr unsigned char kSetupFailed = 0;
constexpr unsigned char kSetupSuccess = 1;
constexpr unsigned char kSetupAuthenticate = 2;
constexpr int kTcpPortBase = 6000;

using Clock = std::chrono::steady_clock;

// The milliseconds left until the deadline, 0 once it passed.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 24LL * 60 * 60 * 1000));
}

// Calls `work` on a thread of its own and waits for its result until the
// deadline: empty when it has not come by then. The thread is then left to
// itself, in a library call that may never come back (a name server that
// does not answer, a FIFO nobody writes): what it makes later goes with it.
// Where no thread can be made, `work` runs here, unbounded, as the library
// would run it.
template <typename Result>
std::optional<Result> CallBounded(const std::function<Result()>& work, Clock::time_point deadline)
{
    struct Call {
        std::mutex lock;
        std::condition_variable done;
        std::optional<Result> result;
    };
    auto call = std::make_shared<Call>();
    try {
        std::thread([call, work] {
            Result result = work();
            std::lock_guard<std::mutex> guard(call->lock);
            call->result = std::move(result);
            call->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return work();
    }
    std::unique_lock<std::mutex> guard(call->lock);
    call->done.wait_until(guard, deadline, [&] { return call->result.has_value(); });
    return call->result;
}

// How a connection went: a socket, or why not.
struct Connection {
    int fd = -1;
    bool timedOut = false; // nothing took it before the deadline
    int error = 0;         // errno of the failed try
    std::string failure;   // the words for a failure errno does not name (a lookup's)
};

// A connection to a Unix socket (its name, abstract when it starts with a
// zero byte), given up at the deadline. A connection to a server whose queue
// of waiting connections is full waits in connect() until the server takes
// one: a socket without blocking would fail at once there (EAGAIN), not
// wait, so the wait is bounded by the socket's send time-out instead.
Connection ConnectUnix(const std::string& name, Clock::time_point deadline)
{
    Connection connection;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), std::min(name.size(), sizeof address.sun_path - 1));
    const bool abstract = !name.empty() && name[0] == '\0';
    // libxcb names an abstract socket by its exact length, a file by the
    // whole structure.
    const socklen_t length =
        abstract ? static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size()) : sizeof address;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        connection.error = errno;
        return connection;
    }
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        // A time-out of zero would be none at all.
        timeval wait{left / 1000, (left % 1000) * 1000 + (left == 0 ? 1 : 0)};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            connection.fd = fd;
            return connection;
        }
        if (errno == EINTR && Clock::now() < deadline)
            continue;
        connection.error = errno;
        connection.timedOut = errno == EAGAIN || errno == EINTR;
        close(fd);
        return connection;
    }
}

// A connection to one address, without blocking, given up at the deadline.
Connection ConnectAddress(const addrinfo& at, Clock::time_point deadline)
{
    Connection connection;
    const int fd = socket(at.ai_family, at.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at.ai_protocol);
    if (fd < 0) {
        connection.error = errno;
        return connection;
    }
    int error = 0;
    if (connect(fd, at.ai_addr, at.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int ready = 0;
            while ((ready = poll(&wait, 1, MillisecondsLeft(deadline))) < 0 && errno == EINTR) {
            }
            socklen_t size = sizeof error;
            if (ready > 0)
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            else
                connection.timedOut = true;
        }
    }
    if (error == 0 && !connection.timedOut) {
        connection.fd = fd;
        return connection;
    }
    connection.error = error;
    close(fd);
    return connection;
}

// A connection to the server's TCP port on HOST as libxcb makes it: the
// protocol tcp, inet or inet6 or none, an empty host for localhost, a host in
// brackets for an IPv6 address, every address the name has in turn. The
// name's lookup and the connections share the deadline; a numeric address
// needs no lookup.
Connection ConnectTcp(const XDisplayName& name, Clock::time_point deadline, bool& asked)
{
    Connection connection;
    asked = !name.hasProtocol || name.protocol == "tcp" || name.protocol == "inet" || name.protocol == "inet6";
    if (!asked)
        return connection;
    std::string host = name.host.empty() ? std::string("localhost") : name.host;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICSERV;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    if (host.size() > 1 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        hints.ai_flags |= AI_NUMERICHOST;
        hints.ai_family = AF_INET6;
    }
    const std::string port = std::to_string(static_cast<unsigned short>(kTcpPortBase + name.number));
    struct Lookup {
        int status = 0;
        int error = 0;
        addrinfo* found = nullptr;
    };
    const auto look = [host, port](addrinfo hints) {
        Lookup lookup;
        lookup.status = getaddrinfo(host.c_str(), port.c_str(), &hints, &lookup.found);
        lookup.error = errno;
        return lookup;
    };
    addrinfo numeric = hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    Lookup lookup = look(numeric);
    if (lookup.status == EAI_NONAME && !(hints.ai_flags & AI_NUMERICHOST)) {
        const std::optional<Lookup> named = CallBounded<Lookup>([look, hints] { return look(hints); }, deadline);
        if (!named) {
            connection.timedOut = true;
            connection.failure = "the name \"" + host + "\" was not looked up";
            return connection;
        }
        lookup = *named;
    }
    if (lookup.status != 0) {
        connection.failure = lookup.status == EAI_SYSTEM ? std::strerror(lookup.error) : gai_strerror(lookup.status);
        return connection;
    }
    connection.error = ECONNREFUSED;
    for (const addrinfo* at = lookup.found; at; at = at->ai_next) {
        connection = ConnectAddress(*at, deadline);
        if (connection.fd >= 0 || connection.timedOut)
            break;
    }
    freeaddrinfo(lookup.found);
    return connection;
}

// A connection to the display's server where libxcb makes it; `asked` false
// where libxcb would make none.
Connection ConnectToServer(const XDisplayName& name, Clock::time_point deadline, bool& asked)
{
    asked = true;
    if ((!name.hasProtocol || name.protocol != "unix") && !name.host.empty() && name.host != "unix")
        return ConnectTcp(name, deadline, asked);
    if (name.hasProtocol && name.protocol != "unix") {
        asked = false;
        return {};
    }
    const std::string file = "/tmp/.X11-unix/X" + std::to_string(name.number);
    // The abstract socket first; any failure but its absence ends there.
    Connection connection = ConnectUnix(std::string(1, '\0') + file, deadline);
    if (connection.fd >= 0 || connection.timedOut || (connection.error != ENOENT && connection.error != ECONNREFUSED))
        return connection;
    connection = ConnectUnix(file, deadline);
    if (connection.fd >= 0 || connection.timedOut || name.hasProtocol || !name.host.empty())
        return connection;
    // Then TCP on this machine; where nothing answers there either, the
    // local socket's failure is the one told.
    bool tcpAsked = false;
    Connection tcp = ConnectTcp(name, deadline, tcpAsked);
    return tcp.fd >= 0 || tcp.timedOut ? tcp : connection;
}

// The user's cookie file as libXau names it.
std::string AuthorityFileName(bool& fromVariable)
{
    const char* named = std::getenv("XAUTHORITY");
    fromVariable = named != nullptr;
    if (named)
        return named;
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + "/.Xauthority" : std::string();
}

// Whether libXau's reading of the cookie file comes to its end: false for a
// device that never ends (/dev/zero) or waits for input (a terminal), found
// by reading it here without waiting; a plain file ends, and a FIFO is left
// to the bounded reading (it ends once a writer has written and left).
bool AuthorityFileEnds()
{
    bool fromVariable = false;
    const std::string file = AuthorityFileName(fromVariable);
    struct stat info {};
    if (file.empty() || stat(file.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode) ||
        S_ISFIFO(info.st_mode))
        return true;
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return true; // libXau cannot open it either: no cookie
    // Far more than any cookie file holds.
    constexpr std::size_t kMostRead = 1 << 20;
    char buffer[4096];
    std::size_t read = 0;
    ssize_t n = 0;
    while (read < kMostRead && ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        read += n > 0 ? static_cast<std::size_t>(n) : 0;
    const int error = errno;
    close(fd);
    // At its end, or failing (libXau then reads no cookie); not while it
    // has more or waits.
    return n == 0 || (n < 0 && error != EAGAIN);
}

// A cookie as found: name and data, both empty when there is none.
struct Cookie {
    std::string name;
    std::string data;
};

// The user's cookie for the display (XAUTHORITY, else ~/.Xauthority) as
// libxcb would send it, or none when the file was not read by the deadline
// (a FIFO nobody writes, a device that never ends).
std::optional<Cookie> FindCookie(const XAuthorityHost& host, int number, Clock::time_point deadline)
{
    std::string address = host.address;
    if (host.family == FamilyLocal) {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0)
            return Cookie{};
        address = name;
    }
    const StartStep step("reading the Xauthority file (XAUTHORITY, or ~/.Xauthority)");
    if (!AuthorityFileEnds())
        return std::nullopt;
    const std::string display = std::to_string(number);
    const int family = host.family;
    return CallBounded<Cookie>(
        [family, address, display] {
            char* names[] = {const_cast<char*>(kCookieName)};
            int lengths[] = {static_cast<int>(sizeof kCookieName - 1)};
            Cookie cookie;
            Xauth* auth = XauGetBestAuthByAddr(
                static_cast<unsigned int>(family), static_cast<unsigned int>(address.size()), address.data(),
                static_cast<unsigned int>(display.size()), display.data(), 1, names, lengths);
            if (auth) {
                cookie.name.assign(auth->name, auth->name_length);
                cookie.data.assign(auth->data, auth->data_length);
                XauDisposeAuth(auth);
            }
            return cookie;
        },
        deadline);
}

// Why the cookie file could not be read: its name and, when it is no plain
// file, what it is.
std::string UnreadableAuthority()
{
    bool fromVariable = false;
    const std::string file = AuthorityFileName(fromVariable);
    std::string what;
    struct stat info {};
    if (stat(file.c_str(), &info) == 0) {
        if (S_ISFIFO(info.st_mode))
            what = " (a FIFO)";
        else if (S_ISCHR(info.st_mode))
            what = " (a character device)";
        else if (S_ISSOCK(info.st_mode))
            what = " (a socket)";
        else if (S_ISBLK(info.st_mode))
            what = " (a block device)";
    }
    return "the Xauthority file \"" + file + "\"" + (fromVariable ? " (XAUTHORITY)" : "") + " could not be read" + what;
}

void PutCard16(std::string& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>(value >> 8));
}

void PutPadded(std::string& bytes, const std::string& text)
{
    bytes += text;
    bytes.append((4 - text.size() % 4) % 4, '\0');
}

// Reads what has come, up to `size` bytes, waiting for something until the
// deadline: the count read, 0 at the connection's end, -1 on an error or at
// the deadline (timedOut then). What has come is read even after the
// deadline (a caller that was not given the processor meanwhile finds the
// answer waiting).
ssize_t ReadSome(int fd, unsigned char* data, std::size_t size, std::chrono::steady_clock::time_point deadline,
                 bool& timedOut)
{
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            timedOut = true;
        if (ready <= 0)
            return -1;
        const ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// Reads exactly `size` bytes, waiting for them until the deadline: false on
// the connection's end, an error or the deadline (timedOut then).
bool ReadAll(int fd, unsigned char* data, std::size_t size, std::chrono::steady_clock::time_point deadline,
             bool& timedOut)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ReadSome(fd, data + got, size - got, deadline, timedOut);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Ends an accepted connection, and waits (up to the deadline) until the
// server has ended it too: its client slot is free again on return, for the
// program's own connections that may follow at once (a server with two slots
// left may otherwise refuse the second).
void LetGo(int fd, std::chrono::steady_clock::time_point deadline)
{
    shutdown(fd, SHUT_WR);
    unsigned char rest[1024];
    bool timedOut = false;
    while (ReadSome(fd, rest, sizeof rest, deadline, timedOut) > 0) {
    }
    close(fd);
}

// The text of a reason as the server sent it: up to its first zero byte,
// without trailing line breaks.
std::string ReasonText(const unsigned char* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

bool ParseXDisplayName(const std::string& display, XDisplayName& name)
{
    name = XDisplayName{};
    const char* text = display.c_str();
    if (const char* slash = std::strrchr(text, '/')) {
        name.hasProtocol = true;
        name.protocol.assign(text, slash);
        text = slash + 1;
    }
    const char* colon = std::strrchr(text, ':');
    if (!colon)
        return false;
    char* dot = nullptr;
    const unsigned long number = std::strtoul(colon + 1, &dot, 10);
    if (dot == colon + 1)
        return false;
    if (*dot != '\0') {
        if (*dot != '.')
            return false;
        char* end = nullptr;
        const unsigned long screen = std::strtoul(dot + 1, &end, 10);
        if (end == dot + 1 || *end != '\0')
            return false;
        name.screen = static_cast<int>(screen);
    }
    name.host.assign(text, colon);
    name.number = static_cast<int>(number);
    return true;
}

bool XAuthorityHostOf(const sockaddr* peer, XAuthorityHost& host)
{
    host = XAuthorityHost{};
    host.family = FamilyLocal;
    const unsigned char* bytes = nullptr;
    switch (peer->sa_family) {
    case AF_UNIX:
        return true;
    case AF_INET6: {
        const in6_addr& in6 = reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr;
        bytes = reinterpret_cast<const unsigned char*>(&in6);
        if (!IN6_IS_ADDR_V4MAPPED(&in6)) {
            if (!IN6_IS_ADDR_LOOPBACK(&in6)) {
                host.family = FamilyInternet6;
                host.address.assign(reinterpret_cast<const char*>(bytes), 16);
            }
            return true;
        }
        bytes += 12;
        break;
    }
    case AF_INET:
        bytes = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(peer)->sin_addr);
        break;
    default:
        return false;
    }
    // Only 127.0.0.1 is this machine.
    if (!(bytes[0] == 127 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1)) {
        host.family = FamilyInternet;
        host.address.assign(reinterpret_cast<const char*>(bytes), 4);
    }
    return true;
}

XServerAnswer AskXServer(const std::string& display, int waitMs, int* held)
{
    if (held)
        *held = -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    XServerAnswer answer;
    XDisplayName name;
    if (!ParseXDisplayName(display, name))
        return answer;
    bool asked = true;
    const Connection connection = ConnectToServer(name, deadline, asked);
    if (!asked)
        return answer;
    const int fd = connection.fd;
    if (fd < 0) {
        answer.kind = connection.timedOut ? XServerAnswer::Kind::NotTaken : XServerAnswer::Kind::NoServer;
        answer.reason = !connection.failure.empty() || connection.timedOut ? connection.failure
                                                                           : std::strerror(connection.error);
        return answer;
    }
    // The cookie of the address the connection reached, as libxcb looks it
    // up; none for an address of another family.
    std::optional<Cookie> cookie = Cookie{};
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    bool named = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
    if (!named) {
        // A Unix socket may have no peer's name: its own is enough.
        peerSize = sizeof peer;
        named = getsockname(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 && peer.ss_family == AF_UNIX;
    }
    XAuthorityHost host;
    if (named && XAuthorityHostOf(reinterpret_cast<const sockaddr*>(&peer), host))
        cookie = FindCookie(host, name.number, deadline);
    if (!cookie) {
        close(fd);
        answer.kind = XServerAnswer::Kind::Unreadable;
        answer.reason = UnreadableAuthority();
        return answer;
    }
    const std::string& cookieName = cookie->name;
    const std::string& cookieData = cookie->data;
    std::string setup;
    setup.push_back('l'); // least significant byte first
    setup.push_back('\0');
    PutCard16(setup, kProtocolMajor);
    PutCard16(setup, 0);
    PutCard16(setup, static_cast<std::uint16_t>(cookieName.size()));
    PutCard16(setup, static_cast<std::uint16_t>(cookieData.size()));
    PutCard16(setup, 0);
    PutPadded(setup, cookieName);
    PutPadded(setup, cookieData);
    const ssize_t sent = send(fd, setup.data(), setup.size(), MSG_NOSIGNAL);
    unsigned char head[8] = {};
    bool timedOut = false;
    if (sent != static_cast<ssize_t>(setup.size()) || !ReadAll(fd, head, sizeof head, deadline, timedOut)) {
        close(fd);
        // A server that closes the connection unasked refused it without a word.
        answer.kind = timedOut ? XServerAnswer::Kind::Silent : XServerAnswer::Kind::Refused;
        return answer;
    }
    const std::size_t extra = std::size_t(head[6] | (head[7] << 8)) * 4;
    std::vector<unsigned char> rest(extra);
    const bool whole = head[0] == kSetupSuccess || ReadAll(fd, rest.data(), extra, deadline, timedOut);
    // The server's setup for an accepted client is not read: the
    // connection is not used.
    if (held && head[0] == kSetupSuccess)
        *held = fd;
    else if (head[0] == kSetupSuccess)
        LetGo(fd, deadline);
    else
        close(fd);
    switch (head[0]) {
    case kSetupSuccess:
        answer.kind = XServerAnswer::Kind::Accepted;
        break;
    case kSetupFailed:
        answer.kind = XServerAnswer::Kind::Refused;
        if (whole)
            answer.reason = ReasonText(rest.data(), std::min<std::size_t>(head[1], extra));
        break;
    case kSetupAuthenticate:
        answer.kind = XServerAnswer::Kind::Authenticate;
        if (whole)
            answer.reason = ReasonText(rest.data(), extra);
        break;
    default:
        answer.kind = XServerAnswer::Kind::Refused;
        break;
    }
    return answer;
}

std::string DescribeXServerAnswer(const XServerAnswer& answer)
{
    switch (answer.kind) {
    case XServerAnswer::Kind::NoServer:
        return "no X server answers there (" + answer.reason + ")";
    case XServerAnswer::Kind::Refused:
        return "the server refused the connection" + (answer.reason.empty() ? std::string() : ": " + answer.reason);
    case XServerAnswer::Kind::Authenticate:
        return "the server asks for authentication" +
               (answer.reason.empty() ? std::string() : ": " + answer.reason);
    case XServerAnswer::Kind::Accepted:
        return "it answers now";
    case XServerAnswer::Kind::Silent:
        return "the server took the connection but did not answer";
    case XServerAnswer::Kind::NotTaken:
        return answer.reason.empty() ? "the connection was not taken" : answer.reason;
    case XServerAnswer::Kind::Unreadable:
        return answer.reason;
    case XServerAnswer::Kind::NotAsked:
        break;
    }
    return "";
}

} // namespace platform::win32::detail
