/*
 * Runs a small blocking HTTPS server on one background thread. The constructor loads the
 * certificate and key, opens a loopback socket on a port the system picks, and starts the thread
 * last. That thread polls for connections, performs the handshake, reads a request header and
 * sends the fixed answer, looking at the stop flag between connections. The destructor sets the
 * flag and joins before it releases the socket and the context, because the thread uses both.
 */
#include "tls_server_support.h"
#include "tests/support/tree_paths.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace web_test {

std::string TlsTestServer::CertificateFile()
{
    return std::string(test_support::TestDataFolder()) + "/web/localhost.pem";
}

TlsTestServer::TlsTestServer()
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    const std::string key = std::string(test_support::TestDataFolder()) + "/web/localhost.key";
    // SSL_CTX_free accepts null, so one branch serves both a missing context and a file that does
    // not load.
    if (!context || SSL_CTX_use_certificate_file(context, CertificateFile().c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("cannot load the TLS test certificate");
    }
    m_context = context;
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname then reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    // Started last, since Serve uses the context and the listener straight away.
    m_thread = std::thread([this] { Serve(); });
}

TlsTestServer::~TlsTestServer()
{
    m_stopping.store(true);
    m_thread.join();
    close(m_listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

void TlsTestServer::Serve()
{
    // A client that hangs up early must not end the process: SIGPIPE stays
    // pending on this thread and writes fail instead.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stopping.load()) {
        pollfd p{m_listener, POLLIN, 0};
        // Wakes at least every 20 ms to see the stop flag, which bounds the destructor's join
        // while no client is connected.
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A client that stalls cannot hold the server: 5 s per read or write.
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) == 1) {
            ++m_handshakes;
            // Reads the request's header, then answers.
            std::string request;
            char buffer[4096];
            // The blank line ends the header; the size cap stops a client that never sends one.
            while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                const int got = SSL_read(ssl, buffer, sizeof(buffer));
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string body = kBody;
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + body;
            SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
            SSL_shutdown(ssl);
        }
        // OpenSSL's error queue belongs to the thread, so errors of a failed handshake would
        // otherwise linger into the next connection.
        ERR_clear_error();
        SSL_free(ssl);
        // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it.
        close(fd);
    }
}

} // namespace web_test
