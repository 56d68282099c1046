#!/usr/bin/env python3
# Remakes the atlas picture fixtures of this folder (the atlas files are
# written by hand). quads.png: 16 x 16 RGBA, top-left quarter red, top-right
# green, bottom-left blue, bottom-right fully transparent black.
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def png(name, width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(os.path.join(here, name), 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw))) +
                chunk(b'IEND', b''))


def quads(x, y):
    left, top = x < 8, y < 8
    if top and left:
        return (255, 0, 0, 255)
    if top:
        return (0, 255, 0, 255)
    if left:
        return (0, 0, 255, 255)
    return (0, 0, 0, 0)


png('quads.png', 16, 16, quads)
