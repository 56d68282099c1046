#!/usr/bin/env python3
"""Damages one member of a ZIP package in place, for the process checks.

    damage_member.py PACKAGE MEMBER flip|cut

flip: one byte in the middle of the member's stored bytes is flipped (its
checksum then fails). cut: the member's stored bytes end halfway, while its
entries (local and central) keep its size and checksum; the members after it
and the central directory move up, so the rest of the package stays whole.
"""
import struct
import sys


def main():
    path, member, how = sys.argv[1], sys.argv[2], sys.argv[3]
    data = bytearray(open(path, "rb").read())
    end = data.rfind(b"PK\x05\x06")
    if end < 0:
        sys.exit("no end of central directory in " + path)
    directory_size, directory_offset = struct.unpack_from("<II", data, end + 12)
    entries = []  # (central entry offset, name, local header offset, compressed size)
    at = directory_offset
    while at < directory_offset + directory_size:
        if data[at:at + 4] != b"PK\x01\x02":
            sys.exit("a damaged central directory in " + path)
        compressed, = struct.unpack_from("<I", data, at + 20)
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        local, = struct.unpack_from("<I", data, at + 42)
        name = bytes(data[at + 46:at + 46 + name_length]).decode("utf-8")
        entries.append((at, name, local, compressed))
        at += 46 + name_length + extra_length + comment_length
    found = [entry for entry in entries if entry[1] == member]
    if not found:
        sys.exit(member + " is not in " + path)
    central, _, local, compressed = found[0]
    name_length, extra_length = struct.unpack_from("<HH", data, local + 26)
    start = local + 30 + name_length + extra_length
    if how == "flip":
        data[start + compressed // 2] ^= 0x55
    elif how == "cut":
        kept = compressed // 2
        removed = compressed - kept
        struct.pack_into("<I", data, local + 18, kept)
        struct.pack_into("<I", data, central + 20, kept)
        for entry_at, _, entry_local, _ in entries:
            if entry_local > local:
                struct.pack_into("<I", data, entry_at + 42, entry_local - removed)
        struct.pack_into("<I", data, end + 16, directory_offset - removed)
        del data[start + kept:start + compressed]
    else:
        sys.exit("flip or cut, not " + how)
    open(path, "wb").write(bytes(data))


main()
