#pragma once
// Platform-internal: what the X server of a display answers a new client
// (x11_server_probe.cpp), asked on a connection of its own the way Xlib asks:
// its socket, then the connection setup with the user's authority cookie.
// Xlib hands a program no reason when it cannot open a display (it writes a
// refusing server's words to stderr, and errno holds whatever the last
// failed call left there), so why a display failed is asked here again.
#include <string>

struct sockaddr;

namespace platform::win32::detail {

// DISPLAY read as libxcb reads it (Xlib opens its displays through libxcb):
// [PROTOCOL/]HOST:N[.S], the protocol up to the last '/', the host up to the
// last ':', N and S read as strtoul reads them (":0400" is display 400, " 1"
// and "+1" are 1) and kept as an int. False for a name libxcb refuses (no
// ':', no number, anything but ".S" after the number).
struct XDisplayName {
    bool hasProtocol = false;
    std::string protocol;
    std::string host;
    int number = 0;
    int screen = 0;
};
bool ParseXDisplayName(const std::string& display, XDisplayName& name);

// The host under which libxcb looks up the cookie of a connection, from the
// peer's address: this machine (FamilyLocal, under its host name) for a Unix
// socket and for 127.0.0.1 and ::1 (also as ::ffff:127.0.0.1) only; any other
// address under its own family and bytes (127.0.1.1 is an Internet address,
// whose cookie is not the one of the machine's Unix socket). False for a
// family no cookie is kept for.
struct XAuthorityHost {
    int family = 0;       // FamilyLocal, FamilyInternet or FamilyInternet6 of <X11/Xauth.h>
    std::string address;  // the bytes looked up (empty for FamilyLocal: the host name is)
};
bool XAuthorityHostOf(const sockaddr* peer, XAuthorityHost& host);

struct XServerAnswer {
    enum class Kind {
        NoServer,     // no socket takes the connection; reason: the system's words for why
        Refused,      // the server refused the setup; reason: its own words
        Authenticate, // the server asks for more authentication; reason: its own words
        Accepted,     // the server accepted the connection
        Silent,       // the server took the connection but gave no answer in time
        NotTaken,     // the connection was not taken in time (a server whose queue of
                      // connections is full, a host that drops them, a name not found in time)
        Unreadable,   // the cookie could not be read in time; reason: the file and what it is
        NotAsked,     // a display name libxcb refuses, or one it reaches by no connection
                      // (a protocol other than unix for the local sockets): not asked
    };
    Kind kind = Kind::NotAsked;
    std::string reason;
};

// Asks the X server of the display name where libxcb would ask it (an empty
// HOST or "unix", or the protocol "unix": the local sockets, abstract then
// /tmp/.X11-unix/XN, and for an empty HOST without a protocol TCP to
// localhost after them; else TCP port 6000 + N of HOST), with the cookie
// libxcb would send, waiting up to waitMs in all: for the name's lookup, the
// connection, the cookie's file and the server's answer to the setup. With `held` given, an accepted connection is left
// open there, holding its client slot of the server until the caller closes
// it (-1 there otherwise).
XServerAnswer AskXServer(const std::string& display, int waitMs, int* held = nullptr);

// The answer as the reason a connection failed, one line without a break:
//   no X server answers there (Connection refused)
//   the server refused the connection: Maximum number of clients reached
//   the server asks for authentication: REASON
//   it answers now
//   the server took the connection but did not answer
//   the connection was not taken  (or: the name "HOST" was not looked up)
//   the Xauthority file "FILE" (XAUTHORITY) could not be read (a FIFO)
// (empty for NotAsked).
std::string DescribeXServerAnswer(const XServerAnswer& answer);

} // namespace platform::win32::detail
