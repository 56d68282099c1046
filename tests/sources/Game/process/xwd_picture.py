#!/usr/bin/env python3
"""What the game shows on the screen, from an xwd dump of the root window on
stdin (a true-colour screen of 24 or 32 bits a pixel):

    xwd -silent -root | python3 xwd_picture.py [--black L,T,R,B]... [--lit L,T,R,B]...

prints
    button W H X Y   the main menu's round play button: the width and height
                     in pixels of its lit green body (the largest connected
                     area of that green), and its centre; "button none" when
                     there is no such green
    grey N           how many pixels of a grid of every 4th pixel each way
                     are the dark grey of the level selection's locked
                     buttons (none on the main menu)
    black R yes|no   for each --black rectangle (left, top, right, bottom;
                     right and bottom excluded): whether every pixel is black
    lit R yes|no     for each --lit rectangle: whether no pixel is black

Exits 1 when the dump is not a whole picture of that kind, 2 when a
rectangle reaches out of the picture.

The checks look several times a second at screens of two million pixels, so
it never goes through the pixels one at a time in Python: it keeps each
channel as a byte string of its own and answers from whole runs of pixels at
once (comparisons and searches of byte strings, and sums over many pixels in
one number).
"""
import struct
import sys

TRUE_COLOUR, DIRECT_COLOUR = 4, 5


def lanes(channel):
    """The channel's bytes as one number, each in a 16-bit lane of its own."""
    wide = bytearray(2 * len(channel))
    wide[0::2] = channel
    return int.from_bytes(wide, "little")


def pixels_where(n, tests):
    """One byte for each of n pixels: 1 where every test holds, else 0.

    A test (a, b, offset) holds where a - b + offset (or a + offset, b None)
    reaches 512, a, b being channels. Every pixel's sum is worked out in a
    16-bit lane of one number, all of them at once: the offsets keep each
    lane's sum within 0..1023, so that no lane borrows from or carries into
    the next, and the lane's bit 9 tells the sum has reached 512."""
    ones = int.from_bytes(b"\x01\x00" * n, "little")
    found = ones
    for a, b, offset in tests:
        value = lanes(a) - lanes(b) if b is not None else lanes(a)
        found &= (value + offset * ones) >> 9
    return found.to_bytes(2 * n, "little")[0::2]


class Picture:
    def __init__(self, data):
        if len(data) < 100:
            raise ValueError("no picture")
        h = struct.unpack(">25I", data[:100])
        size, self.width, self.height = h[0], h[4], h[5]
        msb_first, bits, line, visual = h[7] == 1, h[11], h[12], h[13]
        masks, ncolours = (h[14], h[15], h[16]), h[19]
        if visual not in (TRUE_COLOUR, DIRECT_COLOUR) or bits not in (24, 32):
            raise ValueError("not a true-colour picture of 24 or 32 bits a pixel")
        step = bits // 8
        start = size + 12 * ncolours
        if line < self.width * step:
            raise ValueError("rows shorter than their pixels")
        if len(data) < start + line * self.height:
            raise ValueError("cut short")
        # Each mask is one byte of the pixel: its place in the pixel's bytes.
        places = []
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            if mask >> shift != 0xFF or shift % 8:
                raise ValueError("channels that are not whole bytes")
            places.append(step - 1 - shift // 8 if msb_first else shift // 8)
        # Each channel one byte a pixel, row after row without the rows'
        # padding: pixel (x, y) at y * width + x.
        w, rows = self.width, self.height
        if line == w * step:
            self.r, self.g, self.b = (data[start + p:start + line * rows:step] for p in places)
        else:
            self.r, self.g, self.b = (b"".join(data[start + y * line + p:start + y * line + w * step:step]
                                               for y in range(rows)) for p in places)
        self._green = [None] * rows
        self._shown = None

    def row(self, y, left, right):
        """The channels of row y from left to right (excluded)."""
        a, b = y * self.width + left, y * self.width + right
        return self.r[a:b], self.g[a:b], self.b[a:b]

    def green_row(self, y):
        """Row y, one byte a pixel: 1 where the pixel is the play button's
        body, else 0. The body is its green lit from 0.85 to 1.4 times (the
        rim is half as bright; the background is a light blue): g >= 130,
        g - r >= 50, g - b >= 30. Worked out for the rows asked for only."""
        if self._green[y] is None:
            r, g, b = self.row(y, 0, self.width)
            self._green[y] = pixels_where(self.width, ((g, None, 382), (g, r, 462), (g, b, 482)))
        return self._green[y]

    def shown(self):
        """One byte a pixel, 0 where the pixel is black, else not 0."""
        if self._shown is None:
            r, g, b = (int.from_bytes(c, "big") for c in (self.r, self.g, self.b))
            self._shown = (r | g | b).to_bytes(len(self.r), "big")
        return self._shown


def fill(picture, seen, sx, sy):
    """The connected area of green (4 neighbours) from (sx, sy), marked in
    seen, a row's run of green at a time: (count, left, top, right, bottom)."""
    w, h = picture.width, picture.height
    count, left, top, right, bottom = 0, sx, sy, sx, sy
    stack = [(sx, sy)]
    while stack:
        x, y = stack.pop()
        if seen[y * w + x]:
            continue
        # The whole run of green through (x, y): first to end (excluded).
        green = picture.green_row(y)
        first = green.rfind(0, 0, x) + 1
        end = green.find(0, x)
        if end < 0:
            end = w
        seen[y * w + first:y * w + end] = b"\x01" * (end - first)
        count += end - first
        left, right = min(left, first), max(right, end - 1)
        top, bottom = min(top, y), max(bottom, y)
        # Each run of green just above or below it is of the same area.
        for ny in (y - 1, y + 1):
            if not 0 <= ny < h:
                continue
            near = picture.green_row(ny)
            at = near.find(1, first, end)
            while at >= 0:
                if not seen[ny * w + at]:
                    stack.append((at, ny))
                gap = near.find(0, at, end)
                at = -1 if gap < 0 else near.find(1, gap, end)
    return count, left, top, right, bottom


def largest_green(picture):
    """(width, height, centre x, centre y) of the largest connected area of
    the button's green, or None."""
    w, h = picture.width, picture.height
    seen = bytearray(w * h)
    best = None
    # An area is found from a grid of every 8th pixel each way, row by row
    # (of two areas alike in size, the first found counts).
    for sy in range(0, h, 8):
        starts = picture.green_row(sy)[::8]
        k = starts.find(1)
        while k >= 0:
            sx = 8 * k
            if not seen[sy * w + sx]:
                count, left, top, right, bottom = fill(picture, seen, sx, sy)
                if best is None or count > best[0]:
                    best = (count, right - left + 1, bottom - top + 1, (left + right) // 2, (top + bottom) // 2)
            k = starts.find(1, k + 1)
    return None if best is None else best[1:]


def locked_grey(picture):
    """How many pixels of the grid of every 4th pixel each way are the
    locked buttons' grey: 60 <= r <= 125, |r - g| <= 12, 0 <= b - r <= 24."""
    w, h = picture.width, picture.height
    r, g, b = (b"".join(c[y * w:y * w + w:4] for y in range(0, h, 4)) for c in (picture.r, picture.g, picture.b))
    grey = pixels_where(len(r), ((r, None, 452), (b"\x7d" * len(r), r, 512), (r, g, 524), (g, r, 524),
                                 (b, r, 512), (r, b, 536)))
    return grey.count(1)


def rectangle(text):
    left, top, right, bottom = (int(v) for v in text.split(","))
    return left, top, right, bottom


def blacks(picture, left, top, right, bottom):
    """Whether all the rectangle's pixels are black and whether any is."""
    if left >= right or top >= bottom:
        return True, False
    if left < 0 or top < 0 or right > picture.width or bottom > picture.height:
        raise IndexError("out of the picture")
    w, shown = picture.width, picture.shown()
    rows = [shown[y * w + left:y * w + right] for y in range(top, bottom)]
    black = bytes(right - left)
    return all(row == black for row in rows), any(0 in row for row in rows)


def main(argv):
    try:
        picture = Picture(sys.stdin.buffer.read())
    except ValueError:
        return 1
    button = largest_green(picture)
    print("button none" if button is None else "button %d %d %d %d" % button)
    print("grey %d" % locked_grey(picture))
    for flag, text in zip(argv[::2], argv[1::2]):
        try:
            every, some = blacks(picture, *rectangle(text))
        except IndexError:
            print("xwd_picture: the rectangle %s reaches out of the %d x %d picture"
                  % (text, picture.width, picture.height), file=sys.stderr)
            return 2
        if flag == "--black":
            print("black %s %s" % (text, "yes" if every else "no"))
        elif flag == "--lit":
            print("lit %s %s" % (text, "yes" if not some else "no"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
