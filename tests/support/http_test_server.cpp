/*
 * Serves canned replies over loopback sockets, so that clients can be tried against prompt, slow,
 * gated and hanging answers. One thread accepts connections and gives each its own thread, which
 * reads a single request, copies the reply for its path under m_lock, waits if told to, and sends
 * it. Waits for connections, requests and gates poll in short steps and look at m_stopping, which
 * lets the destructor join the threads. Two further helpers provide ports that refuse a connection
 * or leave it hanging.
 */
#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace vexo_test {

namespace {

using Clock = std::chrono::steady_clock;

// How often blocking waits look at the stop flag.
constexpr int kPollMilliseconds = 20;

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
// socket already listens on return, so clients can connect before anyone accepts.
int ListenLocal(std::uint16_t* port, int backlog = 128)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client into
// an error return instead of a SIGPIPE that would end the process.
bool SendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

const char* ReasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

std::string ReadHttpRequestPath(int socket, const std::atomic<bool>& stopping)
{
    std::string request;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos && !stopping.load() && Clock::now() < deadline &&
           request.size() < 65536) {
        pollfd p{socket, POLLIN, 0};
        // A timeout only leads back to the loop's conditions, so a silent client can't hold off
        // the stop flag.
        if (poll(&p, 1, kPollMilliseconds) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return {};
        request.append(buffer, static_cast<std::size_t>(got));
    }
    // "GET /path?query HTTP/1.1"
    const std::size_t start = request.find(' ');
    if (start == std::string::npos || request.find("\r\n\r\n") == std::string::npos)
        return {};
    // For "GET /a/b?x=1 HTTP/1.1" start is 3 and end is 8, giving the 4 characters "/a/b".
    const std::size_t end = request.find_first_of(" ?", start + 1);
    return request.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

HttpTestServer::HttpTestServer()
{
    m_listener = ListenLocal(&m_port);
    // Started last, since the thread uses the listener at once.
    m_acceptor = std::thread([this] { Accept(); });
}

HttpTestServer::~HttpTestServer()
{
    // The acceptor is joined first because it alone changes m_connections; after that the list can
    // be walked without a lock. The listener is closed last, when nothing polls it any more.
    m_stopping.store(true);
    m_acceptor.join();
    for (auto& connection : m_connections)
        connection->thread.join();
    close(m_listener);
}

void HttpTestServer::Route(const std::string& path, HttpReply reply)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Replaces an earlier reply for the path; requests already being answered keep their own copy.
    m_routes[path] = std::move(reply);
}

std::string HttpTestServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

HttpReply HttpTestServer::Find(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_routes.find(path);
    // Returned by value, so sending needs no lock and a later Route can't alter the reply midway.
    // The gate is still shared with the test.
    if (found != m_routes.end())
        return found->second;
    HttpReply missing;
    missing.status = 404;
    missing.body = "no such page\n";
    return missing;
}

void HttpTestServer::Accept()
{
    while (!m_stopping.load()) {
        pollfd p{m_listener, POLLIN, 0};
        if (poll(&p, 1, kPollMilliseconds) <= 0)
            continue;
        const int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // Threads of answered connections are joined as new ones come, so a
        // long benchmark keeps few of them.
        std::erase_if(m_connections, [](const std::unique_ptr<Connection>& c) {
            // A std::thread must be joined before it is destroyed, or the process terminates. As
            // done is set last in the thread, this join hardly waits.
            if (!c->done.load())
                return false;
            c->thread.join();
            return true;
        });
        auto connection = std::make_unique<Connection>();
        // The pointer stays valid while the vector grows, because the Connection lives on the heap
        // and is erased only after its thread was joined.
        Connection* raw = connection.get();
        connection->thread = std::thread([this, socket, raw] {
            Serve(socket);
            close(socket);
            raw->done.store(true);
        });
        m_connections.push_back(std::move(connection));
    }
}

void HttpTestServer::Serve(int socket)
{
    const std::string path = ReadHttpRequestPath(socket, m_stopping);
    if (path.empty())
        return;
    ++m_requests;
    const HttpReply reply = Find(path);
    // Returns true only when the condition came true and the server isn't stopping; false tells
    // the caller to drop the connection unanswered.
    const auto waitUntil = [&](auto done) {
        while (!done() && !m_stopping.load()) {
            // A client that gives up closes the connection: stop waiting too.
            pollfd p{socket, POLLIN, 0};
            if (poll(&p, 1, kPollMilliseconds) > 0) {
                char byte;
                // Peeking leaves the data unread; 0 means that the client closed its side and a
                // negative value is an error.
                if (recv(socket, &byte, 1, MSG_PEEK) <= 0)
                    return false;
            }
        }
        return !m_stopping.load();
    };
    if (reply.hang) {
        // The condition never holds, so only the client leaving or the server stopping ends this
        // wait.
        waitUntil([] { return false; });
        return;
    }
    if (reply.gate && !waitUntil([&] { return reply.gate->open.load(); }))
        return;
    // Content-Length states the whole body even when it is trickled. The last "\r\n" forms the
    // blank line that ends the header, so reply.headers must end its own lines.
    const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonOf(reply.status) +
                             "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" +
                             reply.headers + "\r\n";
    if (!SendAll(socket, head.data(), head.size()))
        return;
    if (reply.trickleBytes == 0) {
        SendAll(socket, reply.body.data(), reply.body.size());
    } else {
        // A 10-byte body with trickleBytes 4 goes out as 4, 4 and 2 bytes, with a pause after the
        // last piece too.
        for (std::size_t at = 0; at < reply.body.size() && !m_stopping.load(); at += reply.trickleBytes) {
            const std::size_t size = std::min(reply.trickleBytes, reply.body.size() - at);
            if (!SendAll(socket, reply.body.data() + at, size))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.trickleMilliseconds));
        }
    }
    shutdown(socket, SHUT_WR);
}

std::uint16_t ClosedLocalPort()
{
    std::uint16_t port = 0;
    // Listening first yields a port that was free; once it is closed, connecting there is refused.
    close(ListenLocal(&port));
    return port;
}

StalledLocalPort::StalledLocalPort()
{
    m_listener = ListenLocal(&m_port, 0);
    // A backlog of 0 still queues a connection or two: fill the queue, each
    // filler waiting until its handshake completed.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    for (int i = 0; i < 8; ++i) {
        // Non-blocking, so connect returns at once and the poll below can tell a completed
        // handshake from one that hangs.
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        // Kept open until the destructor, including the one that hangs, so that the queue stays
        // full.
        m_fillers.push_back(fd);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0)
            break; // this one hangs: the queue is full
    }
}

StalledLocalPort::~StalledLocalPort()
{
    for (const int fd : m_fillers)
        close(fd);
    close(m_listener);
}

} // namespace vexo_test
