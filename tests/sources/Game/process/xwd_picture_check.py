#!/usr/bin/env python3
"""xwd_picture.py over pictures made here, as xwd writes them: the screens of
the picture_shape check (16:9, 16:10 and 5:4, the game's 4:3 picture centred
between black bars, its round play button, the level selection's grey), and
the picture formats xwd writes (24 and 32 bits a pixel, either byte order,
rows padded, a colour map before the pixels), must give the lines written
here; a dump cut short and a rectangle out of the picture are refused.

    python3 xwd_picture_check.py XWD_PICTURE_PY

Prints each case that gives other lines, and exits 1 when there is any.
"""
import struct
import subprocess
import sys

BLACK, SKY, GREEN, RIM, GREY, LEAF = (0, 0, 0), (150, 200, 240), (60, 200, 90), (30, 100, 45), (90, 92, 104), (40, 150, 70)


def xwd(width, height, rows, bits=32, msb=False, pad=0, ncolours=0):
    """An xwd dump: rows(y) gives row y's runs of colour, (left, right, rgb),
    over a black row."""
    step = bits // 8
    name = b"xwdump\0"

    def pixel(rgb):
        r, g, b = rgb
        return (bytes((r, g, b)) if msb else bytes((b, g, r))) + b"\xff" * (step - 3)
    shifts = (16, 8, 0) if step == 3 or not msb else (24, 16, 8)
    header = [100 + len(name), 7, 2, 24, width, height, 0, int(msb), 32, int(msb), 32, bits, width * step + pad,
              4, 0xFF << shifts[0], 0xFF << shifts[1], 0xFF << shifts[2], 8, 256, ncolours, width, height, 0, 0, 0]
    out = [struct.pack(">25I", *header), name, b"\x00\x00\x00\x01\x80\x00\x80\x00\x80\x00\x07\x00" * ncolours]
    for y in range(height):
        row = bytearray(pixel(BLACK) * width)
        for left, right, rgb in rows(y):
            row[left * step:right * step] = pixel(rgb) * (right - left)
        out.append(bytes(row) + b"\x55" * pad)
    return b"".join(out)


def disc(cx, cy, radius, y):
    """The run of row y inside the disc, or None."""
    dy = y - cy
    if dy * dy > radius * radius:
        return None
    half = int((radius * radius - dy * dy) ** 0.5)
    return cx - half, cx + half + 1


def screen(width, height, menu):
    """The game's 4:3 picture as large as fits and centred: the main menu
    (its play button and a smaller green leaf) or the level selection (a
    grid of locked buttons)."""
    if width * 768 > height * 1024:
        shown_w, shown_h = (height * 1024 * 2 + 768) // (768 * 2), height
    else:
        shown_w, shown_h = width, (width * 768 * 2 + 1024) // (1024 * 2)
    left, top = (width - shown_w) // 2, (height - shown_h) // 2
    scale = shown_w / 1024
    body = round(88 * scale)
    cx, cy = left + shown_w // 2, top + round(420 * scale)

    def rows(y):
        if not top <= y < top + shown_h:
            return []
        runs = [(left, left + shown_w, SKY)]
        if menu:
            for radius, rgb in ((body + round(10 * scale), RIM), (body, GREEN)):
                span = disc(cx, cy, radius, y)
                if span:
                    runs.append((span[0], span[1], rgb))
            span = disc(left + round(120 * scale), top + round(120 * scale), round(30 * scale), y)
            if span:
                runs.append((span[0], span[1], LEAF))
        else:
            size = round(80 * scale)
            for row in range(3):
                row_top = top + round((200 + 140 * row) * scale)
                if row_top <= y < row_top + size:
                    for column in range(5):
                        button = left + round((150 + 150 * column) * scale)
                        runs.append((button, button + size, GREY))
        return runs
    return rows, (left, top, left + shown_w, top + shown_h)


def edges(width, height, shown):
    """The picture_shape check's rectangles: the bars and the picture's edges."""
    left, top, right, bottom = shown
    args = []
    if left > 0:
        args += ["--black", "0,0,%d,%d" % (left - 2, height), "--lit", "%d,0,%d,%d" % (left + 2, left + 3, height),
                 "--black", "%d,0,%d,%d" % (right + 2, width, height), "--lit", "%d,0,%d,%d" % (right - 3, right - 2, height)]
    if top > 0:
        args += ["--black", "0,0,%d,%d" % (width, top - 2), "--lit", "0,%d,%d,%d" % (top + 2, width, top + 3),
                 "--black", "0,%d,%d,%d" % (bottom + 2, width, height), "--lit", "0,%d,%d,%d" % (bottom - 3, width, bottom - 2)]
    return args


def cases():
    for width, height in ((1920, 1080), (1680, 1050), (1280, 1024)):
        for menu in (True, False):
            rows, shown = screen(width, height, menu)
            args = edges(width, height, shown)
            # A rectangle across a bar and the picture is neither all black
            # nor without black; an empty one is both.
            args += ["--black", "0,0,%d,%d" % (width, height), "--lit", "0,0,%d,%d" % (width, height),
                     "--black", "5,5,5,9", "--lit", "5,5,9,5"]
            yield "%dx%d %s" % (width, height, "menu" if menu else "levels"), xwd(width, height, rows), args, 0
    # The formats xwd writes, on a small menu: 24 bits a pixel, the most
    # significant byte first, rows padded, colour map entries before the
    # pixels.
    rows, shown = screen(400, 240, True)
    for bits, msb, pad, ncolours in ((24, False, 0, 0), (24, True, 2, 0), (32, True, 0, 3), (32, False, 4, 1)):
        yield ("400x240 menu, %d bits, %s first, rows padded by %d, %d colours"
               % (bits, "most" if msb else "least", pad, ncolours),
               xwd(400, 240, rows, bits, msb, pad, ncolours), edges(400, 240, shown), 0)
    # Two areas of the green alike in size: the first found (reading from
    # the top) counts.
    twins = xwd(30, 30, lambda y: [(0, 30, SKY)] + [run + (GREEN,) for run in (disc(20, 8, 6, y), disc(6, 22, 6, y)) if run])
    yield "twins", twins, [], 0
    whole = xwd(64, 48, screen(64, 48, True)[0])
    yield "cut short", whole[:-1], [], 1
    yield "rectangle out of the picture", whole, ["--black", "0,0,65,48"], 2


# What each screen's edges read, on its menu and its level selection alike:
# the bars black and the picture lit up to its edges.
SCREEN_EDGES = {
    "1920x1080": ["black 0,0,238,1080 yes", "lit 242,0,243,1080 yes",
                  "black 1682,0,1920,1080 yes", "lit 1677,0,1678,1080 yes"],
    "1680x1050": ["black 0,0,138,1050 yes", "lit 142,0,143,1050 yes",
                  "black 1542,0,1680,1050 yes", "lit 1537,0,1538,1050 yes"],
    "1280x1024": ["black 0,0,1280,30 yes", "lit 0,34,1280,35 yes",
                  "black 0,994,1280,1024 yes", "lit 0,989,1280,990 yes"],
}


def screen_lines(size, button, grey):
    """A full screen's lines: the button and the grey, the edges, then the
    whole screen (neither all black nor without black) and the empty
    rectangles (both)."""
    width, height = size.split("x")
    whole = "0,0,%s,%s" % (width, height)
    return ([button, grey] + SCREEN_EDGES[size] +
            ["black %s no" % whole, "lit %s no" % whole, "black 5,5,5,9 yes", "lit 5,5,9,5 yes"])


# The small menu reads alike in every format xwd writes.
SMALL_MENU = [
    "button 57 57 200 131",
    "grey 0",
    "black 0,0,38,240 yes",
    "lit 42,0,43,240 yes",
    "black 362,0,400,240 yes",
    "lit 357,0,358,240 yes",
]

EXPECTED = {
    "1920x1080 menu": screen_lines("1920x1080", "button 249 249 960 591", "grey 0"),
    "1920x1080 levels": screen_lines("1920x1080", "button none", "grey 11760"),
    "1680x1050 menu": screen_lines("1680x1050", "button 241 241 840 574", "grey 0"),
    "1680x1050 levels": screen_lines("1680x1050", "button none", "grey 11152"),
    "1280x1024 menu": screen_lines("1280x1024", "button 221 221 640 557", "grey 0"),
    "1280x1024 levels": screen_lines("1280x1024", "button none", "grey 9375"),
    "400x240 menu, 24 bits, least first, rows padded by 0, 0 colours": SMALL_MENU,
    "400x240 menu, 24 bits, most first, rows padded by 2, 0 colours": SMALL_MENU,
    "400x240 menu, 32 bits, most first, rows padded by 0, 3 colours": SMALL_MENU,
    "400x240 menu, 32 bits, least first, rows padded by 4, 1 colours": SMALL_MENU,
    "twins": [
        "button 13 13 20 8",
        "grey 0",
    ],
    "rectangle out of the picture": [
        "button 13 13 32 26",
        "grey 0",
    ],
}


def main(script):
    faults = 0
    for name, data, args, status in cases():
        run = subprocess.run([sys.executable, script] + args, input=data, capture_output=True, timeout=120)
        lines = run.stdout.decode().splitlines()
        got = (run.returncode, lines)
        want = (status, EXPECTED.get(name, []))
        # A refused rectangle is named.
        if got != want or (status == 2 and args[-1].encode() not in run.stderr):
            faults += 1
            print("%s: status %d, lines %s (%s); wanted status %d, lines %s"
                  % (name, got[0], got[1], run.stderr.decode().strip(), want[0], want[1]))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
