#!/usr/bin/env python3
# Writes fuzz/corpus/quillet_face/tiny.ttf: a TrueType font of three glyphs
# (a box for missing characters, "A" as a triangle, "o" as a square ring), a
# format-4 charmap, a kerning pair (A, o) and the tables FreeType needs to
# open it, so the fuzzer starts from a face that lays out and draws.
import os
import struct

UPEM = 1000
# Contours per glyph: lists of on-curve points (x, y), clockwise outer.
GLYPHS = [
    [[(50, 0), (50, 700), (450, 700), (450, 0)], [(100, 50), (400, 50), (400, 650), (100, 650)]],
    [[(0, 0), (300, 700), (600, 0)]],
    [[(50, 0), (50, 500), (450, 500), (450, 0)], [(150, 100), (350, 100), (350, 400), (150, 400)]],
]
ADVANCES = [500, 600, 500]


def glyph_data(contours):
    if not contours:
        return b""
    xs = [x for c in contours for x, _ in c]
    ys = [y for c in contours for _, y in c]
    out = struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack(">H", end)
    out += struct.pack(">H", 0)  # no instructions
    points = [p for c in contours for p in c]
    out += bytes([1] * len(points))  # on-curve, 16-bit signed deltas
    px = py = 0
    for x, _ in points:
        out += struct.pack(">h", x - px)
        px = x
    for _, y in points:
        out += struct.pack(">h", y - py)
        py = y
    return out + b"\0" * (-len(out) % 4)


glyf = b""
loca = []
for g in GLYPHS:
    loca.append(len(glyf))
    glyf += glyph_data(g)
loca.append(len(glyf))

tables = {}
tables[b"head"] = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, UPEM, 0, 0,
                              0, 0, 600, 700, 0, 8, 2, 1, 0)
tables[b"hhea"] = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, max(ADVANCES), 0, 0, 600, 1, 0,
                              0, 0, 0, 0, 0, 0, len(GLYPHS))
tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x00010000, len(GLYPHS), 8, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
tables[b"hmtx"] = b"".join(struct.pack(">Hh", a, 0) for a in ADVANCES)
tables[b"loca"] = b"".join(struct.pack(">I", o) for o in loca)
tables[b"glyf"] = glyf
# cmap: one format-4 subtable (3, 1) with segments A, o and the end marker.
segments = [(0x41, 0x41, 1), (0x6F, 0x6F, 2), (0xFFFF, 0xFFFF, None)]
seg_x2 = 2 * len(segments)
ends = b"".join(struct.pack(">H", e) for _, e, _ in segments)
starts = b"".join(struct.pack(">H", s) for s, _, _ in segments)
deltas = b"".join(struct.pack(">h", (g - s) if g else 1) for s, _, g in segments)
ranges = b"\0\0" * len(segments)
fmt4_body = struct.pack(">HHHH", seg_x2, 4, 1, seg_x2 - 4) + ends + b"\0\0" + starts + deltas + ranges
fmt4 = struct.pack(">HHH", 4, 6 + len(fmt4_body), 0) + fmt4_body
tables[b"cmap"] = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + fmt4
# kern version 0, one horizontal format-0 subtable with the pair (A, o).
tables[b"kern"] = struct.pack(">HH", 0, 1) + struct.pack(">HHHHHHHHHh", 0, 20, 1, 1, 6, 0, 0, 1, 2, -150)
tables[b"post"] = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)

tags = sorted(tables)
offset = 12 + 16 * len(tags)
directory = struct.pack(">IHHHH", 0x00010000, len(tags), 64, 2, len(tags) * 16 - 64)
body = b""
for tag in tags:
    data = tables[tag]
    checksum = sum(struct.unpack(">%dI" % ((len(data) + 3) // 4), data + b"\0" * (-len(data) % 4))) & 0xFFFFFFFF
    directory += struct.pack(">4sIII", tag, checksum, offset + len(body), len(data))
    body += data + b"\0" * (-len(data) % 4)

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "quillet_face", "tiny.ttf")
with open(path, "wb") as f:
    f.write(directory + body)
