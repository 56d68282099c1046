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

Exits 1 when the dump is not a whole picture of that kind.
"""
import struct
import sys

TRUE_COLOUR, DIRECT_COLOUR = 4, 5


class Picture:
    def __init__(self, data):
        if len(data) < 100:
            raise ValueError("no picture")
        h = struct.unpack(">25I", data[:100])
        size, self.width, self.height = h[0], h[4], h[5]
        msb_first, bits, self.line, visual = h[7] == 1, h[11], h[12], h[13]
        masks, ncolours = (h[14], h[15], h[16]), h[19]
        if visual not in (TRUE_COLOUR, DIRECT_COLOUR) or bits not in (24, 32):
            raise ValueError("not a true-colour picture of 24 or 32 bits a pixel")
        self.step = bits // 8
        self.start = size + 12 * ncolours
        if len(data) < self.start + self.line * self.height:
            raise ValueError("cut short")
        self.data = data
        # Each mask is one byte of the pixel: its place in the pixel's bytes.
        places = []
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            if mask >> shift != 0xFF or shift % 8:
                raise ValueError("channels that are not whole bytes")
            places.append(self.step - 1 - shift // 8 if msb_first else shift // 8)
        self.r, self.g, self.b = places

    def at(self, x, y):
        i = self.start + y * self.line + x * self.step
        d = self.data
        return d[i + self.r], d[i + self.g], d[i + self.b]


def lit_green(rgb):
    # The play button's body: its green lit from 0.85 to 1.4 times (the
    # rim is half as bright; the background is a light blue).
    r, g, b = rgb
    return g >= 130 and g - r >= 50 and g - b >= 30


def locked_grey(rgb):
    r, g, b = rgb
    return 60 <= r <= 125 and abs(r - g) <= 12 and 0 <= b - r <= 24


def largest_green(picture):
    """(width, height, centre x, centre y) of the largest connected area of
    the button's green, or None."""
    w, h = picture.width, picture.height
    seen = bytearray(w * h)
    best = None
    for sy in range(0, h, 8):
        for sx in range(0, w, 8):
            if seen[sy * w + sx] or not lit_green(picture.at(sx, sy)):
                continue
            left, top, right, bottom, count = sx, sy, sx, sy, 0
            stack = [(sx, sy)]
            seen[sy * w + sx] = 1
            while stack:
                x, y = stack.pop()
                count += 1
                left, right = min(left, x), max(right, x)
                top, bottom = min(top, y), max(bottom, y)
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= nx < w and 0 <= ny < h and not seen[ny * w + nx]:
                        if lit_green(picture.at(nx, ny)):
                            seen[ny * w + nx] = 1
                            stack.append((nx, ny))
            if best is None or count > best[0]:
                best = (count, right - left + 1, bottom - top + 1, (left + right) // 2, (top + bottom) // 2)
    return None if best is None else best[1:]


def rectangle(text):
    left, top, right, bottom = (int(v) for v in text.split(","))
    return left, top, right, bottom


def main(argv):
    try:
        picture = Picture(sys.stdin.buffer.read())
    except ValueError:
        return 1
    button = largest_green(picture)
    print("button none" if button is None else "button %d %d %d %d" % button)
    grey = sum(1 for y in range(0, picture.height, 4) for x in range(0, picture.width, 4)
               if locked_grey(picture.at(x, y)))
    print("grey %d" % grey)
    for flag, text in zip(argv[::2], argv[1::2]):
        left, top, right, bottom = rectangle(text)
        black = [picture.at(x, y) == (0, 0, 0) for y in range(top, bottom) for x in range(left, right)]
        if flag == "--black":
            print("black %s %s" % (text, "yes" if all(black) else "no"))
        elif flag == "--lit":
            print("lit %s %s" % (text, "yes" if not any(black) else "no"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
