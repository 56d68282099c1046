#!/usr/bin/env python3
"""The colours a window shows, from its xwd dump on stdin.

Prints each distinct colour of the picture once, as "R G B" (0-255): a
true-colour picture through its masks, any other through the colour map
that comes with it (a pixel missing from the map prints as "?"). Exits 1
when the dump is not a whole picture (the window went away, or was not yet
drawn).

    xwd -silent -id ID | python3 xwd_colours.py
"""
import struct
import sys

TRUE_COLOUR, DIRECT_COLOUR = 4, 5


def channel(value, mask):
    """The 8-bit value of the bits of mask in value."""
    if not mask:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top


def pixel_values(pixels, width, height, line, step, order):
    """The distinct pixel values of the picture (rows of line bytes, step
    bytes a pixel, in the byte order given). A window's dump has up to two
    million pixels and the checks look several times a second: the values
    are gathered without a Python step per pixel."""
    if line != width * step:
        pixels = b"".join(pixels[y * line:y * line + width * step] for y in range(height))
    if step in (1, 2, 4):
        # The pixels as numbers of the machine's own byte order, then each
        # distinct one in the picture's.
        native = set(memoryview(pixels).cast({1: "B", 2: "H", 4: "I"}[step]))
        if order == sys.byteorder:
            return native
        return {int.from_bytes(v.to_bytes(step, sys.byteorder), order) for v in native}
    # 24 bits a pixel: the pixels' bytes side by side, one tuple a pixel.
    seen = set(zip(*(pixels[k::step] for k in range(step))))
    return {int.from_bytes(bytes(p), order) for p in seen}


def colours(data):
    if len(data) < 100:
        return None
    h = struct.unpack(">25I", data[:100])
    size, width, height = h[0], h[4], h[5]
    msb_first, bits, line, visual = h[7] == 1, h[11], h[12], h[13]
    masks, ncolours = (h[14], h[15], h[16]), h[19]
    step = bits // 8
    start = size + 12 * ncolours
    if step == 0 or line < width * step or len(data) < start + line * height:
        return None
    values = pixel_values(data[start:start + line * height], width, height, line, step,
                          "big" if msb_first else "little")
    if visual in (TRUE_COLOUR, DIRECT_COLOUR):
        return {tuple(channel(v, m) for m in masks) for v in values}
    cmap = {}
    for k in range(ncolours):
        pixel, r, g, b = struct.unpack(">IHHH", data[size + 12 * k:size + 12 * k + 10])
        cmap[pixel] = (r >> 8, g >> 8, b >> 8)
    return {cmap.get(v) for v in values}


def main():
    seen = colours(sys.stdin.buffer.read())
    if seen is None:
        return 1
    for colour in sorted(seen, key=lambda c: (c is None, c)):
        print("?" if colour is None else "%d %d %d" % colour)
    return 0


if __name__ == "__main__":
    sys.exit(main())
