#!/usr/bin/env python3
"""Runs a program with its standard error (and output) on a terminal that the
player stopped with Ctrl-S (XOFF), for the process checks
(process_check.sh):

  stopped_terminal.py PID_FILE COMMAND...

The terminal is a pseudo-terminal whose output is suspended (tcflow TCOOFF)
and whose other side nobody reads: every write to it waits, unless the
writer never waits. The program's process id goes into PID_FILE; this ends
with the program's exit status (128 + N for a signal N)."""
import os
import subprocess
import sys
import termios


def main():
    pid_file, command = sys.argv[1], sys.argv[2:]
    controller, terminal = os.openpty()
    termios.tcflow(terminal, termios.TCOOFF)
    with open(os.devnull, "rb") as nothing:
        child = subprocess.Popen(command, stdin=nothing, stdout=terminal, stderr=terminal)
    os.close(terminal)
    with open(pid_file + ".part", "w") as out:
        out.write("%d\n" % child.pid)
    os.rename(pid_file + ".part", pid_file)
    status = child.wait()
    os.close(controller)
    sys.exit(128 - status if status < 0 else status)


if __name__ == "__main__":
    main()
