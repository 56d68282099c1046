"""Runs a program with its standard output and error one end of a Unix stream
socket, as a log service (the journal) hands one over, and keeps what comes
through it:

    socket_output.py OUT PID_FILE UNREAD COMMAND...

UNREAD bytes of its own are sent first and left unread while the program
runs (a reader that has fallen behind: the socket holds them, and has room
left); with UNREAD 0 everything is read as it comes. Once the program has
ended, the rest is read until every holder of the other end has closed it.
What the program sent (without the UNREAD bytes) goes to OUT, the program's
process id to PID_FILE as soon as it runs; the exit status is the program's
(128 + N for a death by signal N)."""
import os
import select
import socket
import subprocess
import sys
import threading
import time

out_path, pid_path, unread = sys.argv[1], sys.argv[2], int(sys.argv[3])
command = sys.argv[4:]
# The program's end ("theirs") sends; this one reads. The bytes left unread
# are sent from the program's end, as if it had written them itself.
ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
sent = 0
while sent < unread:
    sent += theirs.send(b"." * min(4096, unread - sent))
ours.setblocking(False)
game = subprocess.Popen(command, stdout=theirs, stderr=theirs)
theirs.close()
with open(pid_path + ".tmp", "w") as pid_file:
    pid_file.write("%d\n" % game.pid)
os.rename(pid_path + ".tmp", pid_path)
ended = threading.Event()
status = []


def wait_for_game():
    status.append(game.wait())
    ended.set()


threading.Thread(target=wait_for_game, daemon=True).start()
received = bytearray()


def read_some(timeout):
    ready, _, _ = select.select([ours], [], [], timeout)
    if not ready:
        return True
    try:
        chunk = ours.recv(65536)
    except BlockingIOError:
        return True
    received.extend(chunk)
    return len(chunk) > 0


while not ended.is_set():
    if unread:
        ended.wait(0.1)
    else:
        read_some(0.1)
# The rest, until the other end is closed everywhere (a bound only against
# a holder that never goes).
deadline = time.monotonic() + 60
while time.monotonic() < deadline and read_some(0.5):
    pass
with open(out_path, "wb") as out:
    out.write(bytes(received[unread:]) if received[:unread] == b"." * unread else bytes(received))
code = status[0]
sys.exit(128 - code if code < 0 else code)
