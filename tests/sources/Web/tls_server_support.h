#pragma once
// An HTTPS server on 127.0.0.1 for the network tests: OpenSSL with the
// checked-in self-signed certificate for "localhost" (tests/data/web/). It
// answers every request that gets through the handshake with 200 and a fixed
// body, one connection at a time, and stops when destroyed.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace web_test {

class TlsTestServer {
public:
    static constexpr const char* kBody = "secret page\n";

    TlsTestServer();
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    std::uint16_t GetPort() const { return m_port; }
    // Handshakes completed so far.
    int GetHandshakeCount() const { return m_handshakes.load(); }

    // The certificate file, to be trusted by a client that should get through.
    static std::string CertificateFile();

private:
    void Serve();

    void* m_context = nullptr; // SSL_CTX
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_handshakes{0};
    std::thread m_thread;
};

} // namespace web_test
