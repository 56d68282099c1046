#pragma once
// Platform-internal: what the X server of a display answers a new client
// (x11_server_probe.cpp), asked on a connection of its own the way Xlib asks:
// its socket, then the connection setup with the user's authority cookie.
// Xlib hands a program no reason when it cannot open a display (it writes a
// refusing server's words to stderr, and errno holds whatever the last
// failed call left there), so why a display failed is asked here again.
#include <string>

namespace platform::win32::detail {

struct XServerAnswer {
    enum class Kind {
        NoServer,     // no socket takes the connection; reason: the system's words for why
        Refused,      // the server refused the setup; reason: its own words
        Authenticate, // the server asks for more authentication; reason: its own words
        Accepted,     // the server accepted the connection
        Silent,       // the server took the connection but gave no answer in time
        NotAsked,     // a display name of another form (DECnet, a socket path): not asked
    };
    Kind kind = Kind::NotAsked;
    std::string reason;
};

// Asks the X server of the display name (DISPLAY's form: [unix/|tcp/][HOST]:N[.S],
// an empty HOST or "unix" for the local sockets, abstract and in
// /tmp/.X11-unix, else TCP port 6000 + N), waiting up to waitMs for its
// answer to the setup. With `held` given, an accepted connection is left
// open there, holding its client slot of the server until the caller closes
// it (-1 there otherwise).
XServerAnswer AskXServer(const std::string& display, int waitMs, int* held = nullptr);

// The answer as the reason a connection failed, one line without a break:
//   no X server answers there (Connection refused)
//   the server refused the connection: Maximum number of clients reached
//   the server asks for authentication: REASON
//   it answers now
//   the server took the connection but did not answer
// (empty for NotAsked).
std::string DescribeXServerAnswer(const XServerAnswer& answer);

} // namespace platform::win32::detail
