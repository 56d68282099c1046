#!/usr/bin/env python3
"""Watches a folder (and every folder below it, as they are when it starts)
for files being opened, for the process checks (process_check.sh):

  open_watch.py FOLDER

prints "watching" once every watch is set, then "opened PATH" (PATH relative
to FOLDER) each time a file there is opened, by any process, until it is
ended (SIGTERM). Folders being listed do not count."""
import ctypes
import os
import struct
import sys

IN_OPEN = 0x00000020
IN_ISDIR = 0x40000000
EVENT_HEAD = struct.Struct("iIII")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1])
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    fd = libc.inotify_init1(0)
    if fd < 0:
        sys.exit("open_watch: inotify_init1: %s" % os.strerror(ctypes.get_errno()))
    folders = {}
    for folder, _, _ in os.walk(root):
        watch = libc.inotify_add_watch(fd, folder.encode(), IN_OPEN)
        if watch < 0:
            sys.exit("open_watch: %s: %s" % (folder, os.strerror(ctypes.get_errno())))
        folders[watch] = os.path.relpath(folder, root)
    sys.stdout.write("watching\n")
    sys.stdout.flush()
    while True:
        events = os.read(fd, 65536)
        at = 0
        while at < len(events):
            watch, mask, _, length = EVENT_HEAD.unpack_from(events, at)
            name = events[at + EVENT_HEAD.size:at + EVENT_HEAD.size + length].rstrip(b"\0").decode("utf-8", "replace")
            at += EVENT_HEAD.size + length
            if mask & IN_ISDIR or not name:
                continue
            folder = folders.get(watch, "?")
            sys.stdout.write("opened %s\n" % os.path.normpath(os.path.join(folder, name)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
