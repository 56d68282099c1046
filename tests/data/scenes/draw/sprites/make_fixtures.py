#!/usr/bin/env python3
# Remakes the pictures of the sprite fixtures in this folder (atlas files,
# nine-patch definitions and scenes are written by hand).
#   marks.png     32 x 32 opaque: quadrants red (top left), green (top right),
#                 blue (bottom left), yellow (bottom right).
#   marks100.png  the same at 100 x 100.
#   nine.png      100 x 100 opaque: nine cells cut at x 10 and 70 and at
#                 y 20 and 60 from the top (margins L 10, T 20, Rm 30, B 40),
#                 each its own colour (see NINE below).
#   alpha.png     32 x 32 orange without alpha, alpha_a.png its grey alpha
#                 companion: opaque left half, transparent right half.
#   trim.png      32 x 16 atlas picture: the frame "arrow" (20 x 10 at the
#                 top left: upper half red on the left and green on the
#                 right, lower half blue) of trim.atlas.
#   patch.png     64 x 64 atlas picture of patch.atlas: 16-pixel white
#                 corners, grey edges, a dark green fill, and a 32 x 16
#                 bottom edge whose left 8 columns are red, the rest blue.
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def png(name, width, height, pixel, kind=6):
    # kind 6: RGBA, 2: RGB, 0: grey; pixel(x, y) with y from the top row.
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(tag, data):
        body = tag + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, kind, 0, 0, 0)
    with open(os.path.join(here, name), 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw))) +
                chunk(b'IEND', b''))


def marks(size):
    half = size // 2

    def pixel(x, y):
        left, top = x < half, y < half
        if top and left:
            return (255, 0, 0, 255)
        if top:
            return (0, 255, 0, 255)
        if left:
            return (0, 0, 255, 255)
        return (255, 255, 0, 255)
    return pixel


NINE = [[(255, 0, 0), (0, 255, 0), (0, 0, 255)],        # top row: left, middle, right
        [(255, 255, 0), (255, 0, 255), (0, 255, 255)],  # middle row
        [(255, 255, 255), (255, 128, 0), (128, 0, 255)]]  # bottom row


def nine(x, y):
    column = 0 if x < 10 else 1 if x < 70 else 2
    row = 0 if y < 20 else 1 if y < 60 else 2
    return NINE[row][column]


def trim(x, y):
    if x < 20 and y < 10:
        if y >= 5:
            return (0, 0, 255, 255)
        return (255, 0, 0, 255) if x < 10 else (0, 255, 0, 255)
    return (0, 0, 0, 0)


def patch(x, y):
    corner = (x < 16 or x >= 48) and (y < 16 or y >= 48)
    if corner:
        return (255, 255, 255, 255)
    if y >= 48:  # the bottom edge
        return (255, 0, 0, 255) if x < 24 else (0, 0, 255, 255)
    if 16 <= x < 48 and 16 <= y < 48:
        return (0, 96, 0, 255)
    return (128, 128, 128, 255)


png('marks.png', 32, 32, marks(32))
png('marks100.png', 100, 100, marks(100))
png('nine.png', 100, 100, nine, kind=2)
png('alpha.png', 32, 32, lambda x, y: (255, 128, 0), kind=2)
png('alpha_a.png', 32, 32, lambda x, y: (255,) if x < 16 else (0,), kind=0)
png('trim.png', 32, 16, trim)
png('patch.png', 64, 64, patch)
