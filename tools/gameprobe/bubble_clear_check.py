#!/usr/bin/env python3
"""Each lesson's bubble leaves in sight what its lesson is about.

    bubble_clear_check.py GAMEPROBE WORK LEVEL WIDTHxHEIGHT SEED

A careful player plays the level (gameprobe --stdin --named, one probe for
the whole level): it looks at the level for FIRST_TAP frames; while a
lesson's bubble is drawn, it reads it for READ_FRAMES, then taps what the
lesson lights (the first shape of its highlighted group), or the largest
group when it lights nothing; with no bubble drawn, the largest group every
TAP_EVERY frames; a "state" every STATE_EVERY frames, until the level ends
or PLAY_FRAMES have passed. A bubble is placed once, when it is first
drawn, and stays; each is judged as placed, in the states of its first
PLACED_FRAMES (while it springs open and settles; what moves under it later
is not its place's doing):

  - it lies whole on the screen (the client area);
  - it covers none of the shapes of the objects its lesson names (the
    probe's "named" lines: every object its query matches, not only the
    one its arrow points at), nor a shape of the group it lights (the
    "glow" rings: what the player is asked to look at or tap);
  - when it points at something (its lesson lights an object), it covers no
    lightning bomb of the field: the tap a player looks for whatever the
    lesson says. A monster it covers is noted, not a fault: on a crowded
    field a bubble cannot always spare each one;
  - when it points at something, it hides no more of the field's candies
    and monsters than the best other place above or below what it points
    at (where its arrow reaches) that keeps the rules above, each shape
    weighed by how much of it is covered past its rim (HIDDEN_SLACK of a
    candy to spare). Such a place is looked for with the bubble at its
    sprung size and a little more (ROOM), whole on the screen less MARGIN,
    clear of the heads-up display's bars. (The game stretches its screens
    to the window: on a wide one a candy shows wider than it is tall.)

A shape counts as covered when the bubble's rectangle reaches more than
COVER_DEPTH of its radius into its round picture.

Prints each lesson's bubble with what it covers, and each fault; status 1
on a fault, 0 otherwise.
"""
import os
import sys

from play_clock_check import Probe

STATE_EVERY = 6
READ_FRAMES = 96
TAP_EVERY = 36
# A careful player first looks at the level for this long.
FIRST_TAP = 300
PLAY_FRAMES = 1800
PLACED_FRAMES = 30
# The part of a shape's radius that a bubble may reach into its round
# picture, its rim: the shape still shows whole to the eye.
COVER_DEPTH = 0.2
# Pixels of rounding in the printed numbers.
SLACK = 1.0
# Another place is judged at this much of the bubble's size (its fade springs
# it open to 1.1; the rest stands for the game's steps as it looks for one),
# this far inside the screen, in steps of SEARCH_STEP pixels.
ROOM = 1.25
MARGIN = 8.0
SEARCH_STEP = 4
# How much of a candy the bubble may hide beyond the best other place.
HIDDEN_SLACK = 0.3
# The screen the game's layers are laid out on.
DESIGN = (1024.0, 768.0)


class State:
    def __init__(self, frame):
        self.frame = frame
        self.shapes = {}  # id -> (kind, colour, x, y, r)
        self.links = []
        self.bubble = None
        self.glows = []  # (x, y, r)
        self.named = []  # (x, y, w, h)
        self.bars = []  # (x, y, w, h)
        self.past_bars = False
        self.finished = False
        # A lesson's bubble was first drawn since the state before.
        self.lesson = None


class StateReader:
    """The states of the probe's lines, read as they come (each call reads
    only the lines printed since the one before)."""

    def __init__(self):
        self.states = []
        self.finished = False
        self.lesson = None
        self.read = 0

    def update(self, lines):
        for line in lines[self.read:]:
            self.take(line)
        self.read = len(lines)
        return self.states, self.finished

    def take(self, line):
        words = line.split()
        if len(words) < 2 or not words[0].isdigit():
            return
        kind = words[1]
        if kind == "finished":
            self.finished = True
        if kind == "lesson" and len(words) > 3 and words[2] == "drawn":
            self.lesson = words[3]
        if kind == "field":
            self.states.append(State(int(words[0])))
            self.states[-1].finished = self.finished
            self.states[-1].lesson, self.lesson = self.lesson, None
            return
        if not self.states or self.states[-1].frame != int(words[0]):
            return
        s = self.states[-1]
        if kind == "shape" and not s.past_bars:
            s.shapes[words[2]] = (words[3], words[4], float(words[5]), float(words[6]), float(words[7]))
        elif kind == "bar":
            s.past_bars = True
            s.bars.append(tuple(float(w) for w in words[3:7]))
        elif kind == "link":
            s.links.append((words[2], words[3]))
        elif kind == "bubble":
            s.bubble = tuple(float(w) for w in words[2:6])
        elif kind == "glow":
            s.glows.append(tuple(float(w) for w in words[2:5]))
        elif kind == "named":
            s.named.append(tuple(float(w) for w in words[2:6]))


def groups(state):
    takeable = sorted((i for i, s in state.shapes.items() if s[0] in ("candy", "monster", "lightning")), key=int)
    parent = {i: i for i in takeable}

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for a, b in state.links:
        if a in takeable and b in takeable and state.shapes[a][1] == state.shapes[b][1]:
            parent[find(a)] = find(b)
    found = {}
    for i in takeable:
        found.setdefault(find(i), []).append(i)
    return list(found.values())


def largest_group_tap(state):
    best = None
    for group in groups(state):
        if len(group) >= 2 and (best is None or len(group) > len(best)):
            best = group
    if not best:
        return None
    _k, _c, x, y, _r = state.shapes[best[0]]
    return int(x), int(y)


def depth_into(bubble, x, y, r):
    """How far (pixels) the rectangle reaches into the circle."""
    bx, by, bw, bh = bubble
    nx = min(max(x, bx), bx + bw)
    ny = min(max(y, by), by + bh)
    distance = ((nx - x) ** 2 + (ny - y) ** 2) ** 0.5
    if bx < x < bx + bw and by < y < by + bh:
        return 2 * r
    return r - distance


def covered(bubble, x, y, r):
    return depth_into(bubble, x, y, r) > COVER_DEPTH * r + SLACK


def squash(width, height):
    """How tall a round shape shows for its width: the game's screens are laid
    out on DESIGN and stretched to the window."""
    return (height / DESIGN[1]) / (width / DESIGN[0])


def hidden_each(rect, shapes, tall):
    """How much of each shape (x, y, r: r across, r * tall high) the
    rectangle hides past its rim: 0 to 1."""
    bx, by, bw, bh = rect
    level = (bx, by / tall, bw, bh / tall)
    return [min(1.0, max(0.0, (depth_into(level, x, y / tall, r) - COVER_DEPTH * r) / ((2 - COVER_DEPTH) * r)))
            for x, y, r in shapes]


def hidden(rect, shapes, tall):
    return sum(hidden_each(rect, shapes, tall))


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def least_hidden(s, width, height, bombs):
    """The least the bubble could hide of the field's candies and monsters at
    another place (see the module's text), and that place; None without one."""
    characters = [(x, y, r) for kind, _c, x, y, r in s.shapes.values() if kind in ("candy", "monster")]
    spare = [(nx + nw / 2, ny + nh / 2, min(nw, nh) / 2) for nx, ny, nw, nh in s.named]
    spare += [(gx, gy, gr / 1.16) for gx, gy, gr in s.glows]
    spare += [(x, y, r) for sid, (kind, _c, x, y, r) in s.shapes.items() if kind == "lightning" and sid in bombs]
    lit = [(gx, gy, gr / 1.16) for gx, gy, gr in s.glows] or spare
    top = min(y - r for _x, y, r in lit)
    bottom = max(y + r for _x, y, r in lit)
    w, h = s.bubble[2] * ROOM, s.bubble[3] * ROOM
    best = None
    y = MARGIN
    while y + h <= height - MARGIN:
        if y + h <= top or y >= bottom:
            x = MARGIN
            while x + w <= width - MARGIN:
                place = (x, y, w, h)
                if not any(overlaps(place, bar) for bar in s.bars) and \
                        not any(covered(place, sx, sy, sr) for sx, sy, sr in spare):
                    weight = hidden(place, characters, squash(width, height))
                    if best is None or weight < best[0]:
                        best = (weight, place)
                x += SEARCH_STEP
        y += SEARCH_STEP
    return best


def hidden_fault(s, width, height, bombs):
    ids = sorted((sid for sid, shape in s.shapes.items() if shape[0] in ("candy", "monster")), key=int)
    characters = [s.shapes[sid][2:5] for sid in ids]
    each = hidden_each(s.bubble, characters, squash(width, height))
    weight = sum(each)
    if weight <= HIDDEN_SLACK or not (s.glows or s.named):
        return []
    best = least_hidden(s, width, height, bombs)
    if best is None or weight <= best[0] + HIDDEN_SLACK:
        return []
    hid = ["%s %s" % (s.shapes[sid][0], sid) for sid, part in zip(ids, each) if part > 0]
    return ["hides %.1f candies (%s) where at (%.0f, %.0f) %.0f x %.0f it would hide %.1f" %
            (weight, ", ".join(hid), *best[1], best[0])]


def faults_of(s, width, height, bombs):
    faults = []
    bx, by, bw, bh = s.bubble
    if bx < -SLACK or by < -SLACK or bx + bw > width + SLACK or by + bh > height + SLACK:
        faults.append("lies partly off the screen")
    for nx, ny, nw, nh in s.named:
        r = min(nw, nh) / 2
        if covered(s.bubble, nx + nw / 2, ny + nh / 2, r):
            faults.append("covers a shape its lesson names at (%.0f, %.0f)" % (nx + nw / 2, ny + nh / 2))
    for gx, gy, gr in s.glows:
        # A ring is drawn larger than its shape.
        r = gr / 1.16
        if covered(s.bubble, gx, gy, r):
            faults.append("covers a shape of the group it lights at (%.0f, %.0f)" % (gx, gy))
    for sid, (kind, colour, x, y, r) in s.shapes.items():
        if kind == "lightning" and sid in bombs and covered(s.bubble, x, y, r):
            faults.append("covers the %s %s %s at (%.0f, %.0f)" % (colour, kind, sid, x, y))
    return faults


def notes_of(s):
    return ["covers the %s monster %s at (%.0f, %.0f)" % (colour, sid, x, y)
            for sid, (kind, colour, x, y, r) in s.shapes.items()
            if kind == "monster" and covered(s.bubble, x, y, r)]


def main():
    probe, work, level, size, seed = sys.argv[1:6]
    width, height = (int(v) for v in size.split("x"))
    base = ["--named", "--lessons", "--seed", seed, "--level", level, "--size", size, "wait:level", "state"]
    run = Probe(probe, work, base)
    reader = StateReader()
    last_tap = 0
    while True:
        states, finished = reader.update(run.out)
        s = states[-1]
        if finished or s.frame >= PLAY_FRAMES:
            break
        # The player looks at the last state: it taps, or lets the frames
        # run on to its next look (the states between are kept all the
        # same). A bubble is read from the first state it shows in (or the
        # player's last tap, when it stayed).
        tap = None
        if s.bubble is not None:
            since = s.frame
            for earlier in reversed(states):
                if earlier.bubble is None:
                    break
                since = earlier.frame
            wait = READ_FRAMES - (s.frame - max(since, last_tap))
            if wait <= 0:
                tap = (int(s.glows[0][0]), int(s.glows[0][1])) if s.glows else largest_group_tap(s)
                wait = TAP_EVERY
        else:
            wait = max(FIRST_TAP - s.frame, last_tap + TAP_EVERY - s.frame)
            if wait <= 0:
                tap = largest_group_tap(s)
                wait = TAP_EVERY
        steps = []
        if tap is not None:
            steps.append("tap:%d,%d" % tap)
            last_tap = s.frame
        for _ in range(max(1, (wait + STATE_EVERY - 1) // STATE_EVERY)):
            steps += ["frames:%d" % STATE_EVERY, "state"]
        run.step(steps)
    output = run.close()
    with open(os.path.join(work, "state.txt"), "w") as f:
        f.write(output)
    states, _finished = StateReader().update(output.splitlines())
    faults = []
    placed = None  # the state in which the bubble judged now was first drawn
    bombs = set()
    before = None
    for s in states:
        if s.bubble is None:
            before = s
            continue
        # A bubble first drawn (after none, or another lesson's): the bombs
        # on the field now are those it was placed among.
        if before is None or before.bubble is None or s.lesson is not None:
            placed = s
            bombs = set(i for i, shape in s.shapes.items() if shape[0] == "lightning") if s.glows or s.named else set()
            print("frame %d: %s: bubble at (%.0f, %.0f) %.0f x %.0f, %d named shapes, %d lit%s" %
                  (s.frame, s.lesson or "a bubble", *s.bubble, len(s.named), len(s.glows),
                   "".join("; " + note for note in notes_of(s))))
        before = s
        if s is placed:
            faults += ["frame %d: the bubble at (%.0f, %.0f) %.0f x %.0f %s" % (s.frame, *s.bubble, f)
                       for f in hidden_fault(s, width, height, bombs)]
        if s.frame - placed.frame > PLACED_FRAMES:
            continue
        faults += ["frame %d: the bubble at (%.0f, %.0f) %.0f x %.0f %s" % (s.frame, *s.bubble, f)
                   for f in faults_of(s, width, height, bombs)]
    print("\n".join(faults) if faults else "no fault")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
