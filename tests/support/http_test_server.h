#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests, tools and
// benchmarks: an ephemeral port, a thread per connection, one request per
// connection, answers chosen by path. Everything it does is bounded: it stops
// (closing every connection, even hung ones) when destroyed.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexo_test {

// Opened by a test to let gated answers go.
struct HttpGate {
    std::atomic<bool> open{false};
};

struct HttpReply {
    int status = 200;
    std::string body;
    // Further header lines, each ending in "\r\n".
    std::string headers;
    // Reads the request and never answers (until the client or the server quits).
    bool hang = false;
    // The body in pieces of this many bytes with a pause after each; 0 sends it at once.
    std::size_t trickleBytes = 0;
    int trickleMilliseconds = 0;
    // When set, the answer waits until the gate opens.
    std::shared_ptr<HttpGate> gate;
};

// Replies as the tests write them.
inline HttpReply Answer(std::string body, int status = 200)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}
inline HttpReply Hanging()
{
    HttpReply reply;
    reply.hang = true;
    return reply;
}
inline HttpReply Gated(std::string body, std::shared_ptr<HttpGate> gate)
{
    HttpReply reply = Answer(std::move(body));
    reply.gate = std::move(gate);
    return reply;
}
inline HttpReply Trickled(std::string body, std::size_t bytes, int milliseconds)
{
    HttpReply reply = Answer(std::move(body));
    reply.trickleBytes = bytes;
    reply.trickleMilliseconds = milliseconds;
    return reply;
}

class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Answers GET requests for `path` (without the query) with `reply`; any
    // other path gets a 404 with a short body.
    void Route(const std::string& path, HttpReply reply);

    std::uint16_t GetPort() const { return m_port; }
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;
    // Requests read so far.
    int GetRequestCount() const { return m_requests.load(); }

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void Accept();
    void Serve(int socket);
    HttpReply Find(const std::string& path);

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::mutex m_lock;
    std::map<std::string, HttpReply> m_routes;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::thread m_acceptor;
};

// A port of 127.0.0.1 on which nothing listens: bound, then closed again.
std::uint16_t ClosedLocalPort();

// A port of 127.0.0.1 whose queue of connections waiting to be accepted is
// full: the system drops further connection attempts, so connecting hangs
// until the client gives up.
class StalledLocalPort {
public:
    StalledLocalPort();
    ~StalledLocalPort();
    StalledLocalPort(const StalledLocalPort&) = delete;
    StalledLocalPort& operator=(const StalledLocalPort&) = delete;

    std::uint16_t GetPort() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    std::uint16_t m_port = 0;
};

// Reads the socket until the end of a request's header (or the stop flag, the
// peer closing, or 5 seconds); returns the request's path without the query,
// empty when none came.
std::string ReadHttpRequestPath(int socket, const std::atomic<bool>& stopping);

} // namespace vexo_test
