// What the X server of a display answers a new client, asked on a
// connection of our own (private/x11_server_probe.h).
#include "platform/win32/private/x11_server_probe.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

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

struct DisplayName {
    bool local = false;
    std::string host;
    std::string number;
};

// Splits DISPLAY as Xlib reads it; false for the forms not asked here.
bool ParseDisplay(const std::string& display, DisplayName& name)
{
    std::string rest = display;
    std::string protocol;
    if (const std::size_t slash = rest.find('/'); slash != std::string::npos && slash != 0) {
        protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    if (rest.empty() || rest[0] == '/')
        return false; // a socket path
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos)
        return false;
    name.host = rest.substr(0, colon);
    if (!name.host.empty() && name.host.back() == ':')
        return false; // DECnet
    std::string number = rest.substr(colon + 1);
    if (const std::size_t dot = number.find('.'); dot != std::string::npos)
        number = number.substr(0, dot);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 5)
        return false;
    name.number = number;
    if (name.host.size() > 2 && name.host.front() == '[' && name.host.back() == ']')
        name.host = name.host.substr(1, name.host.size() - 2);
    if (protocol == "unix" || (protocol.empty() && (name.host.empty() || name.host == "unix")))
        name.local = true;
    else if (protocol != "" && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
        return false;
    return true;
}

// A connected socket to the local server, or -1 with errno of the last try:
// the abstract socket first, then the file, as Xlib tries them.
int ConnectLocal(const std::string& number)
{
    const std::string path = "/tmp/.X11-unix/X" + number;
    int error = ENOENT;
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
            return fd;
        error = errno;
        close(fd);
    }
    errno = error;
    return -1;
}

// A connected socket to the server's TCP port, or -1 with why in `failure`;
// `loopback` tells whether the address reached is this machine's.
int ConnectTcp(const DisplayName& name, std::vector<unsigned char>& address, int& family, bool& loopback,
               std::string& failure)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(kTcpPortBase + std::stoi(name.number));
    const int lookup = getaddrinfo(name.host.c_str(), port.c_str(), &hints, &found);
    if (lookup != 0) {
        failure = lookup == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(lookup);
        return -1;
    }
    int error = ECONNREFUSED;
    int fd = -1;
    for (addrinfo* at = found; at; at = at->ai_next) {
        fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, at->ai_addr, at->ai_addrlen) == 0) {
            if (at->ai_family == AF_INET) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
                const auto* bytes = reinterpret_cast<const unsigned char*>(&in->sin_addr);
                address.assign(bytes, bytes + 4);
                family = FamilyInternet;
                loopback = bytes[0] == 127;
            } else if (at->ai_family == AF_INET6) {
                const auto* in6 = reinterpret_cast<const sockaddr_in6*>(at->ai_addr);
                const auto* bytes = reinterpret_cast<const unsigned char*>(&in6->sin6_addr);
                address.assign(bytes, bytes + 16);
                family = FamilyInternet6;
                loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
            }
            break;
        }
        error = errno;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        failure = std::strerror(error);
    return fd;
}

// The user's cookie for the display (XAUTHORITY, else ~/.Xauthority), as Xlib
// would send it: name and data, empty when there is none.
void FindCookie(int family, const std::vector<unsigned char>& address, const std::string& number,
                std::string& cookieName, std::string& cookieData)
{
    std::vector<char> host;
    if (family == FamilyLocal) {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0)
            return;
        host.assign(name, name + std::strlen(name));
    } else {
        host.assign(address.begin(), address.end());
    }
    char* names[] = {const_cast<char*>(kCookieName)};
    int lengths[] = {static_cast<int>(sizeof kCookieName - 1)};
    Xauth* auth = XauGetBestAuthByAddr(static_cast<unsigned int>(family), static_cast<unsigned int>(host.size()),
                                       host.data(), static_cast<unsigned int>(number.size()), number.c_str(), 1, names,
                                       lengths);
    if (!auth)
        return;
    cookieName.assign(auth->name, auth->name_length);
    cookieData.assign(auth->data, auth->data_length);
    XauDisposeAuth(auth);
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

XServerAnswer AskXServer(const std::string& display, int waitMs, int* held)
{
    if (held)
        *held = -1;
    XServerAnswer answer;
    DisplayName name;
    if (!ParseDisplay(display, name))
        return answer;
    std::vector<unsigned char> address;
    int family = FamilyLocal;
    bool loopback = true;
    std::string failure;
    int fd = -1;
    if (name.local) {
        fd = ConnectLocal(name.number);
        if (fd < 0)
            failure = std::strerror(errno);
    } else {
        fd = ConnectTcp(name, address, family, loopback, failure);
    }
    if (fd < 0) {
        answer.kind = XServerAnswer::Kind::NoServer;
        answer.reason = failure;
        return answer;
    }
    // Xlib names a connection to this machine by the machine's name.
    if (loopback)
        family = FamilyLocal;
    std::string cookieName, cookieData;
    FindCookie(family, address, name.number, cookieName, cookieData);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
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
    case XServerAnswer::Kind::NotAsked:
        break;
    }
    return "";
}

} // namespace platform::win32::detail
