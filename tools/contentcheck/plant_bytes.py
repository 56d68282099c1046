#!/usr/bin/env python3
"""Plants a fault in the bytes of one file of an unpacked package.

    plant_bytes.py FILE noise SIZE          the file becomes SIZE bytes of noise (the same every run)
    plant_bytes.py FILE cut SIZE            the file keeps only its first SIZE bytes
    plant_bytes.py FILE bytes OFFSET HEX    the bytes at OFFSET become HEX
    plant_bytes.py FILE scale FACTOR        a PNG picture (8 bits a sample) drawn FACTOR times larger
    plant_bytes.py FILE grey                a PNG picture (8 bits a sample) saved grey, without alpha
    plant_bytes.py FILE clear               a PNG picture (8 bits a sample) saved with alpha 0 in every pixel,
                                            its colours kept
    plant_bytes.py FILE canvas WIDTH HEIGHT a PNG picture (8 bits a sample, with alpha) at the top left of a
                                            clear canvas of WIDTH x HEIGHT, its pixels where they were
    plant_bytes.py FILE text FROM TO        the first FROM (text) becomes TO, of the same length
    plant_bytes.py FILE solid WIDTH HEIGHT  a PNG picture of WIDTH x HEIGHT opaque grey pixels in its place
    plant_bytes.py FILE canvas WIDTH HEIGHT a PNG picture (8 bits a sample) put on a clear canvas of WIDTH x HEIGHT
                                            at its top left, every pixel where it was (an atlas's frames still
                                            on what they frame)
    plant_bytes.py FILE saved FORM          a PNG picture (8 bits a sample) saved again, as the same picture in
                                            another form a reader of PNG takes: FORM "palette" (indexed colours,
                                            alpha by tRNS; colours rounded when there are more than 256), "grey"
                                            (grey with alpha), "deep" (16 bits a sample) or "interlaced" (Adam7)
    plant_bytes.py FILE latin1              a UTF-8 text saved in Latin-1, as an editor set to it saves it
    plant_bytes.py FILE crlf                a text's line breaks made CR LF
    plant_bytes.py FILE bom                 a text with the UTF-8 byte order mark before it
    plant_bytes.py FILE wave silent         a 16-bit PCM WAVE's samples all 0
    plant_bytes.py FILE wave gain DB        a 16-bit PCM WAVE made DB decibels louder, held at full scale
    plant_bytes.py FILE wave lead SECONDS   a 16-bit PCM WAVE with SECONDS of silence before it
    plant_bytes.py FILE wave offset LEVEL   a 16-bit PCM WAVE whose every sample is LEVEL (a part of full scale):
                                            a constant offset, nothing to hear
    plant_bytes.py FILE ptc EMITTER life MS the emitter's particles living MS milliseconds, without variation, in
                                            a particle file (docs/particle-files.md)
    plant_bytes.py FILE ptc EMITTER birth_alpha ALPHA
                                            the emitter's first colour key (a particle's birth) at that alpha
    plant_bytes.py FILE wave signed8        a 16-bit PCM WAVE saved as 8-bit samples written signed (a WAVE's 8-bit
                                            samples are unsigned, silence 128), as a writer that forgets it does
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


# The seven passes of Adam7: first column, first row, column step, row step.
ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def write_png_form(width, height, depth, colour, pixels, interlaced=False, extra=b""):
    """A PNG picture of `pixels` (rows of pixels, each pixel its bytes as
    stored), unfiltered, in one pass or in Adam7's seven; `extra` chunks
    (whole) before the data."""
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    raw = bytearray()
    for x0, y0, dx, dy in ADAM7 if interlaced else ((0, 0, 1, 1),):
        if x0 >= width or y0 >= height:
            continue  # an empty pass holds no rows, not even their filter bytes
        for y in range(y0, height, dy):
            raw += b"\x00" + b"".join(pixels[y][x] for x in range(x0, width, dx))
    return (
        b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + png_chunk(b"IEND", b"")
    )


def saved_as(data, form):
    """The 8-bit picture in `data` saved again in the form asked for."""
    width, height, samples, rows = read_png(data)

    def rgba(row, x):
        pixel = row[x * samples : (x + 1) * samples]
        if samples < 3:
            pixel = bytes([pixel[0]] * 3) + pixel[1:]
        return bytes(pixel) if len(pixel) == 4 else bytes(pixel) + b"\xff"

    pixels = [[rgba(row, x) for x in range(width)] for row in rows]
    if form == "interlaced":
        return write_png_form(width, height, 8, 6, pixels, interlaced=True)
    if form == "deep":
        return write_png_form(width, height, 16, 6, [[b"".join(bytes([v, v]) for v in p) for p in row] for row in pixels])
    if form == "grey":
        return write_png_form(
            width, height, 8, 4,
            [[bytes([(299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000, p[3]]) for p in row] for row in pixels])
    if form == "palette":
        # The fewest bits dropped from each sample that leave at most 256
        # colours (each sample's kept bits repeated below them).
        for shift in range(8):
            table = bytes((v >> shift << shift) | ((v >> shift << shift) >> (8 - shift)) for v in range(256))
            rounded = [b"".join(p for p in row).translate(table) for row in pixels]
            rounded = [[row[x * 4 : x * 4 + 4] for x in range(width)] for row in rounded]
            colours = sorted({p for row in rounded for p in row})
            if len(colours) <= 256:
                break
        index = {p: bytes([i]) for i, p in enumerate(colours)}
        plte = b"".join(p[:3] for p in colours)
        # Each entry's alpha, the opaque ones at the end left out.
        alphas = bytes(p[3] for p in colours).rstrip(b"\xff")
        extra = png_chunk(b"PLTE", plte) + (png_chunk(b"tRNS", alphas) if alphas else b"")
        return write_png_form(width, height, 8, 3, [[index[p] for p in row] for row in rounded], extra=extra)
    sys.exit(f"no form {form} to save a picture in")
def change_wave(data, how, amount):
    """A 16-bit PCM WAVE's samples changed: all 0, made louder by `amount`
    decibels (held at full scale), `amount` seconds of silence put before
    them, all `amount` of full scale, or saved as 8-bit samples written
    signed. The chunk sizes and the format follow."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit("no WAVE file")
    at, fmt, chunks = 12, None, []
    while at + 8 <= len(data):
        kind, size = data[at : at + 4], struct.unpack("<I", data[at + 4 : at + 8])[0]
        chunks.append([kind, data[at + 8 : at + 8 + size]])
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[at + 8 : at + 24])
        at += 8 + size + (size & 1)
    if not fmt or fmt[0] != 1 or fmt[5] != 16:
        sys.exit("only 16-bit integer PCM WAVE files are changed")
    channels, rate = fmt[1], fmt[2]
    for chunk in chunks:
        if chunk[0] == b"fmt " and how == "signed8":
            # 8 bits a sample: the byte rate and the block alignment follow.
            chunk[1] = struct.pack("<HHIIHH", 1, channels, rate, rate * channels, channels, 8) + chunk[1][16:]
        if chunk[0] != b"data":
            continue
        samples = list(struct.unpack("<%dh" % (len(chunk[1]) // 2), chunk[1][: len(chunk[1]) // 2 * 2]))
        if how == "silent":
            samples = [0] * len(samples)
        elif how == "gain":
            factor = 10 ** (float(amount) / 20)
            samples = [max(-32768, min(32767, round(s * factor))) for s in samples]
        elif how == "lead":
            samples = [0] * (round(float(amount) * rate) * channels) + samples
        elif how == "offset":
            samples = [max(-32768, min(32767, round(float(amount) * 32767)))] * len(samples)
        elif how == "signed8":
            chunk[1] = bytes((s >> 8) & 0xFF for s in samples)
            continue
        else:
            sys.exit(__doc__)
        chunk[1] = struct.pack("<%dh" % len(samples), *samples)
    body = b"".join(k + struct.pack("<I", len(b)) + b + (b"\0" if len(b) & 1 else b"") for k, b in chunks)
    return bytearray(b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body)


def change_ptc(data, emitter, field, value):
    """One setting of an emitter of a particle file changed in place (the
    layout of docs/particle-files.md)."""
    if data[:4] != b"MPTC":
        sys.exit("no particle file")
    at, count = 16, struct.unpack("<I", data[12:16])[0]
    for _ in range(count):
        kind, length = data[at : at + 4], struct.unpack("<I", data[at + 4 : at + 8])[0]
        body = at + 8
        if kind == b"EMIT" and data[body + 1 : body + 1 + data[body]].decode() == emitter:
            fields = body + 1 + data[body] + 2 + 4 + 1  # after the name, the picture, the flags and the shape
            life = fields + 4 * 5  # after the shape's size, the limit, the rate and the duration
            if field == "life":
                data[life : life + 8] = struct.pack("<ff", float(value), 0.0)
                return data
            bursts = life + 4 * 13  # after the life .. the size variation
            sizes = bursts + 1 + 8 * data[bursts]
            colours = sizes + 1 + 8 * data[sizes]
            if field == "birth_alpha" and data[colours] > 0:
                data[colours + 1 + 16 : colours + 1 + 20] = struct.pack("<f", float(value))
                return data
            sys.exit(f"no setting {field} of emitter {emitter} to change")
        at = body + length
    sys.exit(f"no emitter {emitter}")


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
    elif how == "clear":
        width, height, samples, rows = read_png(bytes(data))
        clear = []
        for row in rows:
            pixels = bytearray()
            for x in range(width):
                pixel = row[x * samples : (x + 1) * samples]
                colour = pixel[:3] if samples >= 3 else pixel[:1] * 3
                pixels += bytes(colour) + b"\x00"
            clear.append(bytes(pixels))
        data = write_png(width, height, 6, clear)
    elif how == "canvas" and len(argv) == 5:
        width, height, samples, rows = read_png(bytes(data))
        wide, high = int(argv[3]), int(argv[4])
        if samples != 4 or wide < width or high < height:
            sys.exit(f"{path}: only a picture with alpha goes on a canvas at least its size")
        canvas = [bytes(row) + b"\x00" * (4 * (wide - width)) for row in rows]
        canvas += [b"\x00" * (4 * wide)] * (high - height)
        data = write_png(wide, high, 6, canvas)
    elif how == "solid" and len(argv) == 5:
        width, height = int(argv[3]), int(argv[4])
        data = write_png(width, height, 6, [b"\x80\x80\x80\xff" * width] * height)
    elif how == "canvas" and len(argv) == 5:
        width, height, samples, rows = read_png(bytes(data))
        wide, high = int(argv[3]), int(argv[4])
        if wide < width or high < height:
            sys.exit(f"{path}: {width} x {height} pixels, more than a canvas of {wide} x {high}")
        colour = {1: 0, 2: 4, 3: 2, 4: 6}[samples]
        clear = bytes(samples * wide)
        data = write_png(wide, high, colour, [row + clear[len(row):] for row in rows] + [clear] * (high - height))
    elif how == "saved" and len(argv) == 4:
        data = saved_as(bytes(data), argv[3])
    elif how == "latin1":
        data = bytearray(bytes(data).decode("utf-8").encode("latin-1"))
    elif how == "crlf":
        data = bytearray(bytes(data).replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
    elif how == "bom":
        data = bytearray(b"\xef\xbb\xbf" + bytes(data))
    elif how == "ptc" and len(argv) == 6:
        data = change_ptc(data, argv[3], argv[4], argv[5])
    elif how == "wave" and len(argv) in (4, 5):
        data = change_wave(bytes(data), argv[3], argv[4] if len(argv) == 5 else None)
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
