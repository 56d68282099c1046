#!/usr/bin/env python3
"""Plants a fault in the bytes of one file of an unpacked package.

    plant_bytes.py FILE noise SIZE          the file becomes SIZE bytes of noise (the same every run)
    plant_bytes.py FILE cut SIZE            the file keeps only its first SIZE bytes
    plant_bytes.py FILE bytes OFFSET HEX    the bytes at OFFSET become HEX
    plant_bytes.py FILE scale FACTOR        a PNG picture (8 bits a sample) drawn FACTOR times larger
    plant_bytes.py FILE grey                a PNG picture (8 bits a sample) saved grey, without alpha
    plant_bytes.py FILE text FROM TO        the first FROM (text) becomes TO, of the same length
    plant_bytes.py FILE solid WIDTH HEIGHT  a PNG picture of WIDTH x HEIGHT opaque grey pixels in its place
"""
import random
import struct
import sys
import zlib


def read_png(data):
    """The width, height, samples a pixel and rows (bytes) of an 8-bit,
    non-interlaced PNG picture without a palette."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("no PNG picture")
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at : at + 8])
        body = data[at + 8 : at + 8 + length]
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    samples = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or interlace or samples is None:
        sys.exit("only 8-bit, non-interlaced PNG pictures without a palette are changed")
    raw, stride, rows, previous = zlib.decompress(idat), width * samples, [], bytearray(width * samples)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - samples] if x >= samples else 0
            up, corner = previous[x], previous[x - samples] if x >= samples else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                best = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[x] = (line[x] + best[2]) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, samples, rows


def write_png(width, height, colour, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    path, how = argv[1], argv[2]
    with open(path, "rb") as file:
        data = bytearray(file.read())
    if how == "noise":
        rng = random.Random(116)
        data = bytearray(rng.getrandbits(8) for _ in range(int(argv[3])))
    elif how == "cut":
        data = data[: int(argv[3])]
    elif how == "bytes" and len(argv) == 5:
        offset = int(argv[3])
        patch = bytes.fromhex(argv[4])
        if offset + len(patch) > len(data):
            sys.exit(f"{path}: {len(data)} bytes, none at {offset} to change")
        data[offset : offset + len(patch)] = patch
    elif how == "scale" and len(argv) == 4:
        factor = int(argv[3])
        width, height, samples, rows = read_png(bytes(data))
        colour = {1: 0, 2: 4, 3: 2, 4: 6}[samples]
        scaled = []
        for row in rows:
            wide = b"".join(row[x * samples : (x + 1) * samples] * factor for x in range(width))
            scaled += [wide] * factor
        data = write_png(width * factor, height * factor, colour, scaled)
    elif how == "grey":
        width, height, samples, rows = read_png(bytes(data))
        grey = []
        for row in rows:
            # The level of each pixel over black, as a picture without alpha shows it.
            levels = bytearray(width)
            for x in range(width):
                pixel = row[x * samples : (x + 1) * samples]
                level = pixel[0] if samples < 3 else (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) // 1000
                alpha = pixel[-1] if samples in (2, 4) else 255
                levels[x] = level * alpha // 255
            grey.append(bytes(levels))
        data = write_png(width, height, 0, grey)
    elif how == "solid" and len(argv) == 5:
        width, height = int(argv[3]), int(argv[4])
        data = write_png(width, height, 6, [b"\x80\x80\x80\xff" * width] * height)
    elif how == "text" and len(argv) == 5:
        before, after = argv[3].encode(), argv[4].encode()
        at = data.find(before)
        if at < 0 or len(before) != len(after):
            sys.exit(f"{path}: no '{argv[3]}' to change into '{argv[4]}' of its length")
        data[at : at + len(before)] = after
    else:
        sys.exit(__doc__)
    with open(path, "wb") as file:
        file.write(data)


if __name__ == "__main__":
    main(sys.argv)
