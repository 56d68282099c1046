#!/usr/bin/env python3
"""Stand-ins for what a display may do to a program that connects to it, for
the process checks (process_check.sh):

  x_clients.py silent       takes a display number of its own (the first whose
                            abstract socket @/tmp/.X11-unix/XN it can bind, from
                            400 up), prints "display N", then takes every
                            connection and never answers, printing "accepted"
                            for each
  x_clients.py full          takes a display number of its own (as silent does),
                            listens there without ever taking a connection,
                            fills its queue of waiting connections and prints
                            "display N": a further connection waits in connect()
  x_clients.py full-tcp      the same on the loopback TCP port 6000 + N of
                            127.0.0.1 (N from 400 up), whose queue of accepted
                            connections it fills: the system then drops a further
                            connection's SYN, as a host that drops them does
  x_clients.py fill N [FREE]
                            connects to the X server of display N (its abstract
                            socket) as clients without a name until the server
                            refuses one, prints "full COUNT REASON", lets go of
                            FREE of them (none unless given) and prints
                            "free FREE" once the server has freed their slots,
                            and holds the others until it is ended

All run until they are ended (SIGTERM)."""
import os
import socket
import struct
import sys
import time

FIRST_OWN_DISPLAY = 400
LAST_OWN_DISPLAY = 999


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def abstract_name(number):
    return "\0/tmp/.X11-unix/X%d" % number


def silent():
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    for number in range(FIRST_OWN_DISPLAY, LAST_OWN_DISPLAY + 1):
        try:
            server.bind(abstract_name(number))
            break
        except OSError:
            continue
    else:
        sys.exit("x_clients: no free display number from %d to %d" % (FIRST_OWN_DISPLAY, LAST_OWN_DISPLAY))
    server.listen(64)
    say("display %d" % number)
    held = []
    while True:
        connection, _ = server.accept()
        held.append(connection)
        say("accepted")


def full():
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    for number in range(FIRST_OWN_DISPLAY, LAST_OWN_DISPLAY + 1):
        try:
            server.bind(abstract_name(number))
            break
        except OSError:
            continue
    else:
        sys.exit("x_clients: no free display number from %d to %d" % (FIRST_OWN_DISPLAY, LAST_OWN_DISPLAY))
    server.listen(0)
    waiting = []
    while True:
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.setblocking(False)
        try:
            client.connect(abstract_name(number))
        except BlockingIOError:
            client.close()
            break
        waiting.append(client)
    say("display %d" % number)
    while True:
        time.sleep(3600)


def accept_queue(server):
    """The listener's queue of accepted connections: its length and room
    (struct tcp_info's tcpi_unacked and tcpi_sacked for a listener)."""
    info = server.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 104)
    return struct.unpack_from("<II", info, 24)


def full_tcp():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    for number in range(FIRST_OWN_DISPLAY, LAST_OWN_DISPLAY + 1):
        try:
            server.bind(("127.0.0.1", 6000 + number))
            break
        except OSError:
            continue
    else:
        sys.exit("x_clients: no free TCP port from %d to %d" % (6000 + FIRST_OWN_DISPLAY, 6000 + LAST_OWN_DISPLAY))
    server.listen(0)
    client = socket.create_connection(("127.0.0.1", 6000 + number))
    # Full once the listener counts the connection in its queue.
    while True:
        length, room = accept_queue(server)
        if length > room:
            break
        time.sleep(0.01)
    say("display %d" % number)
    while True:
        time.sleep(3600)


def read_exactly(connection, size):
    data = b""
    while len(data) < size:
        part = connection.recv(size - len(data))
        if not part:
            return None
        data += part
    return data


def round_trip(connection):
    """A request answered (GetInputFocus): the server has read and acted on
    everything that came to it before the request."""
    connection.sendall(struct.pack("<BxH", 43, 1))
    reply = read_exactly(connection, 32)
    if reply is None or reply[0] != 1:
        sys.exit("x_clients: the server did not answer a request")


def settle(connection):
    """Two requests answered: the server has also taken what came to it on
    other connections (an end among them) before the first one."""
    round_trip(connection)
    round_trip(connection)


def fill(number, free):
    held = []
    setup = struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0)
    while True:
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.connect(abstract_name(number))
        connection.sendall(setup)
        head = read_exactly(connection, 8)
        if head is None:
            say("full %d (closed)" % len(held))
            break
        status, reason_length = head[0], head[1]
        extra = struct.unpack("<H", head[6:8])[0] * 4
        rest = read_exactly(connection, extra) or b""
        if status != 1:
            say("full %d %s" % (len(held), rest[:reason_length].decode("latin-1").strip()))
            connection.close()
            break
        held.append(connection)
        if len(held) == 1:
            # The clients that left before this one (the check whether the
            # server answers) no longer hold slots.
            settle(connection)
    for _ in range(free):
        held.pop().close()
    if free:
        settle(held[0])
        say("free %d" % free)
    while True:
        time.sleep(3600)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "silent":
        silent()
    elif len(sys.argv) == 2 and sys.argv[1] == "full":
        full()
    elif len(sys.argv) == 2 and sys.argv[1] == "full-tcp":
        full_tcp()
    elif len(sys.argv) in (3, 4) and sys.argv[1] == "fill":
        fill(int(sys.argv[2]), int(sys.argv[3]) if len(sys.argv) == 4 else 0)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
