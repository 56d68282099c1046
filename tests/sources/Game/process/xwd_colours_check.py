#!/usr/bin/env python3
"""xwd_colours.py over small window dumps made here, in each pixel size xwd
writes (8 bits through a colour map, 16, 24 and 32 bits of true colour),
either byte order and with padded rows: each must list the colours written
here; a dump cut short is refused.

    python3 xwd_colours_check.py XWD_COLOURS_PY

Prints each case that gives other lines, and exits 1 when there is any.
"""
import struct
import subprocess
import sys


def xwd(bits, msb, pad, pixels, masks=(0, 0, 0), colour_map=()):
    """A dump of the rows of pixel values given, colour_map holding
    (pixel, r, g, b) entries of 16 bits a channel."""
    step = bits // 8
    width, height = len(pixels[0]), len(pixels)
    name = b"window\0"
    visual = 3 if bits == 8 else 4
    header = [100 + len(name), 7, 2, min(bits, 24), width, height, 0, int(msb), 32, int(msb), 32, bits,
              width * step + pad, visual, *masks, 8, 256, len(colour_map), width, height, 0, 0, 0]
    out = [struct.pack(">25I", *header), name]
    out += [struct.pack(">IHHHBB", pixel, r, g, b, 7, 0) for pixel, r, g, b in colour_map]
    for row in pixels:
        out += [value.to_bytes(step, "big" if msb else "little") for value in row]
        out.append(b"\xaa" * pad)
    return b"".join(out)


TRUE_24 = (0xFF0000, 0xFF00, 0xFF)
CASES = [
    # name, dump, wanted lines (None: refused)
    ("8 bits, a pixel missing from the map",
     xwd(8, False, 3, [[1, 2, 2], [7, 1, 2]], colour_map=[(1, 0xFFFF, 0, 0), (2, 0x2000, 0x4000, 0x8000)]),
     ["32 64 128", "255 0 0", "?"]),
    ("16 bits, 5-6-5, least significant byte first",
     xwd(16, False, 2, [[0xF800, 0x07E0], [0x001F, 0xFFFF], [0x0000, 0xF800]], (0xF800, 0x07E0, 0x1F)),
     ["0 0 0", "0 0 255", "0 255 0", "255 0 0", "255 255 255"]),
    ("16 bits, 5-6-5, most significant byte first",
     xwd(16, True, 0, [[0x8410, 0x8410, 0x001F]], (0xF800, 0x07E0, 0x1F)), ["0 0 255", "131 129 131"]),
    ("24 bits, rows padded", xwd(24, False, 1, [[0x102030, 0x102030], [0xFFFFFF, 0x000000]], TRUE_24),
     ["0 0 0", "16 32 48", "255 255 255"]),
    ("24 bits, most significant byte first", xwd(24, True, 3, [[0x102030, 0x405060]], TRUE_24),
     ["16 32 48", "64 80 96"]),
    ("32 bits", xwd(32, False, 0, [[0xFF102030, 0x00102030, 0x00405060]], TRUE_24), ["16 32 48", "64 80 96"]),
    ("32 bits, most significant byte first, rows padded", xwd(32, True, 4, [[0x102030], [0x405060]], TRUE_24),
     ["16 32 48", "64 80 96"]),
    ("cut short", xwd(32, False, 0, [[0x102030, 0x405060]], TRUE_24)[:-1], None),
]


def main(script):
    faults = 0
    for name, dump, wanted in CASES:
        run = subprocess.run([sys.executable, script], input=dump, capture_output=True, timeout=60)
        got = run.stdout.decode().splitlines() if run.returncode == 0 else None
        if got != wanted or run.returncode not in (0, 1):
            faults += 1
            print("%s: status %d, lines %s; wanted %s" % (name, run.returncode, got, wanted))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
