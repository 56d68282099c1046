"""Starts a program and sends it a request to end (SIGTERM, SIGINT or SIGHUP)
at the earliest moment it can be honoured: once the program holds the
request back, before it has handlers of its own (it loads its libraries
then, and the signal's default action would end it):

    early_request.py SIGNAL MODE PROGRAM [ARGUMENT...]

MODE "default": the program is started with the signal's default action;
its exit status is this script's (128 + N for a death by signal N). MODE
"ignored": started with the signal ignored (as nohup or `trap '' INT`
start it), it must run on: once it has published a window (a ".win" entry
in $XDG_RUNTIME_DIR/vexo-windows) it is sent SIGTERM, and its exit status is
this script's. A program that catches the signal without ever holding it
back first (a request before that would have ended it) ends this script
with 3, after one line saying so; one that is gone before, with its own
status."""
import glob
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "tools", "support"))
from program_status import how_ended  # noqa: E402

name, mode, command = sys.argv[1], sys.argv[2], sys.argv[3:]
number = getattr(signal, "SIG" + name)
for request in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(request, signal.SIG_DFL)
if mode == "ignored":
    signal.signal(number, signal.SIG_IGN)
game = subprocess.Popen(command)


def status_of(code):
    """The game's status as a shell gives it; a death by a signal is said on
    the standard error too, in the words the checks use."""
    if code < 0:
        print("the game ended: %s" % how_ended(code), file=sys.stderr)
    return 128 - code if code < 0 else code


def masks():
    """The program's masks of held-back and caught signals, or None once it
    has ended."""
    try:
        with open("/proc/%d/status" % game.pid) as status:
            fields = dict(line.split(":", 1) for line in status if ":" in line)
    except (FileNotFoundError, ProcessLookupError):
        return None
    return int(fields["SigBlk"], 16), int(fields["SigCgt"], 16)


bit = 1 << (number - 1)
while True:
    seen = masks()
    if seen is None or game.poll() is not None:
        sys.exit(status_of(game.wait()))
    held, caught = seen
    if caught & bit:
        print("the program caught SIG%s without holding it back first: one sent before then ends it unsaved" % name,
              file=sys.stderr)
        game.kill()
        game.wait()
        sys.exit(3)
    if held & bit:
        os.kill(game.pid, number)
        break
    time.sleep(0.0002)
if mode == "ignored":
    folder = os.path.join(os.environ["XDG_RUNTIME_DIR"], "vexo-windows")
    while not glob.glob(os.path.join(folder, "*.win")):
        if game.poll() is not None:
            sys.exit(status_of(game.returncode))
        time.sleep(0.1)
    game.send_signal(signal.SIGTERM)
sys.exit(status_of(game.wait()))
