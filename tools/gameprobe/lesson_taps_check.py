#!/usr/bin/env python3
"""A lesson that asks for a tap points only at what a tap there does, and
the eager player's taps change the field without waiting for a chain of
lessons: three players play the level on several seeds, watched state by
state.

    lesson_taps_check.py GAMEPROBE WORK LEVEL WIDTHxHEIGHT SEEDS [--names ID...]

SEEDS is a comma-separated list; each seed is played by three players, one
gameprobe each (--stdin: the player picks each step from the last state the
probe printed, gameprobe --lessons; play_clock_check.Probe):

  - eager: a removable group every EAGER_EVERY frames from the level's first
    running frame, whatever the tutorial shows;
  - careful: reads first: taps only when no lesson is being read ("hold"),
    READ_PAUSE frames after a bubble first shows, one tap every
    CAREFUL_EVERY frames: what the lesson rings (its arrow's candy, one of
    its rings), else the largest group;
  - at once: does what the lesson in front of it says at once: the moment a
    bubble shows, and every AT_ONCE_EVERY frames while one does, it taps
    the candy the arrow points at (else one of the rings), else a random
    removable group.

Each play runs until the level has ended or for FRAMES frames. In every
state with a lesson's bubble (the lesson set last, "lesson set ID"), unless
its ID is one of the --names (a lesson that only names what it points at:
a monster told about, an obstacle), everything the lesson points at is
something a tap takes: the arrow's tip lies in a live candy, monster or
lightning bomb (within TIP_REACH of its radius) whose group of one colour
has MIN_GROUP shapes or more, and each ring of light is round one; never
empty space, never a group of one. A fault is named when it holds for two
states in a row (a group that breaks or forms between two frames is not
one).

For the eager player the first change of the field (the level's clock
starts with the first action) comes within the reading time of the lessons
on the screen before it (their texts at the game's reading rate, plus
GRACE seconds for a bubble to spring open and the next tap) and never later
than FIRST_CHANGE_LIMIT seconds after its first tap.

Prints each play's summary and the faults; status 1 on a fault.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_clock_check import Probe, groups, read_states  # noqa: E402

STATE_EVERY = 6
FRAMES = 1800
EAGER_EVERY = 15
CAREFUL_EVERY = 60
READ_PAUSE = 90
AT_ONCE_EVERY = 30
MIN_GROUP = 2
TIP_REACH = 1.05
RING_REACH = 0.3
READ_FLOOR = 1.5
READ_RATE = 17.0
GRACE = 1.0
FIRST_CHANGE_LIMIT = 8.0
FPS = 60.0


class Random:
    """The platform's classic generator, the players' own."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def glows(text, frame):
    """The rings of light of the state at the frame: (x, y, r)."""
    rings = []
    for line in text.splitlines():
        words = line.split()
        if len(words) >= 5 and words[0] == str(frame) and words[1] == "glow":
            rings.append(tuple(float(w) for w in words[2:5]))
    return rings


def lessons(text):
    """(frame, ID) of every "lesson set", and (frame, text) of every
    "lesson whole", in order."""
    set_at, whole = [], []
    for line in text.splitlines():
        words = line.split(" ", 4)
        if len(words) >= 4 and words[0].isdigit() and words[1] == "lesson":
            if words[2] == "set":
                set_at.append((int(words[0]), words[3]))
            elif words[2] == "whole" and len(words) > 4:
                whole.append((int(words[0]), words[4]))
    return set_at, whole


def takeable(state):
    """The shapes a tap takes: members of a group of MIN_GROUP or more."""
    found = set()
    for group in groups(state):
        if len(group) >= MIN_GROUP:
            found.update(group)
    return found


def shape_near(state, x, y, reach, among=None):
    for i, (kind, _colour, sx, sy, r) in state.shapes.items():
        if among is not None and i not in among:
            continue
        if kind in ("candy", "monster", "lightning") and ((sx - x) ** 2 + (sy - y) ** 2) ** 0.5 <= reach * r:
            return i
    return None


def removable_groups(state, height):
    return [g for g in groups(state) if len(g) >= MIN_GROUP and
            any(0 <= state.shapes[i][3] < height for i in g)]


def point_of(state, i):
    _kind, _colour, x, y, _r = state.shapes[i]
    return int(x), int(y)


class Player:
    def __init__(self, kind, seed, height):
        self.kind = kind
        self.random = Random(seed)
        self.height = height
        self.last_tap = None
        self.bubble_since = None
        self.last_bubble = None

    def lesson_target(self, state, rings):
        if state.hint:
            i = shape_near(state, state.hint[2], state.hint[3], TIP_REACH)
            if i is not None:
                return point_of(state, i)
        for x, y, _r in rings:
            i = shape_near(state, x, y, 1.0)
            if i is not None:
                return point_of(state, i)
        return None

    def random_group(self, state):
        found = removable_groups(state, self.height)
        if not found:
            return None
        group = found[self.random.next() % len(found)]
        return point_of(state, group[self.random.next() % len(group)])

    def largest_group(self, state):
        found = removable_groups(state, self.height)
        if not found:
            return None
        return point_of(state, max(found, key=len)[0])

    def pick(self, state, rings):
        frame = state.frame
        since = None if self.last_tap is None else frame - self.last_tap
        new_bubble = state.bubble is not None and self.last_bubble is None
        if state.bubble is None:
            self.bubble_since = None
        elif self.bubble_since is None:
            self.bubble_since = frame
        self.last_bubble = state.bubble
        tap = None
        if self.kind == "eager":
            if since is None or since >= EAGER_EVERY:
                tap = self.random_group(state)
        elif self.kind == "careful":
            read = self.bubble_since is None or frame - self.bubble_since >= READ_PAUSE
            if not state.hold and read and (since is None or since >= CAREFUL_EVERY):
                tap = (self.lesson_target(state, rings) if state.bubble else None) or self.largest_group(state)
        else:
            if new_bubble or since is None or since >= AT_ONCE_EVERY:
                tap = (self.lesson_target(state, rings) if state.bubble else None) or self.random_group(state)
        if tap:
            self.last_tap = frame
        return tap


def play(probe, work, level, size, seed, kind):
    height = int(size.split("x")[1])
    player = Player(kind, seed, height)
    run = Probe(probe, work, ["--lessons", "--seed", str(seed), "--level", level, "--size", size, "wait:level",
                              "state"])
    taps = []
    # The output read so far, state by state: each step's lines are read
    # once, as they come.
    read = 0
    first = None
    while True:
        output = run.output()
        chunk = output[read:]
        read = len(output)
        states, finished = read_states(chunk)
        if finished is not None or not states:
            break
        state = states[-1]
        first = state.frame if first is None else first
        if state.frame - first >= FRAMES:
            break
        tap = player.pick(state, glows(chunk, state.frame))
        steps = ["frames:%d" % STATE_EVERY, "state"]
        if tap:
            taps.append((state.frame, tap))
            steps = ["tap:%d,%d" % tap, "frames:%d" % (STATE_EVERY - 1), "state"]
        run.step(steps)
    output = run.close()
    with open(os.path.join(work, "%s_%d.txt" % (kind, seed)), "w") as f:
        f.write(output)
    return output, taps


def reading_time(text):
    return max(READ_FLOOR, len(text) / READ_RATE)


def check_play(name, output, taps, names, eager, faults, report):
    states, _finished = read_states(output)
    set_at, whole = lessons(output)
    rings_at = {}
    for line in output.splitlines():
        words = line.split()
        if len(words) >= 5 and words[1] == "glow":
            rings_at.setdefault(int(words[0]), []).append(tuple(float(w) for w in words[2:5]))
    pointed = 0
    previous = None  # the fault of the state before, if any
    for state in states:
        current = [lesson for frame, lesson in set_at if frame <= state.frame]
        lesson = current[-1] if current else None
        rings = rings_at.get(state.frame, [])
        if state.bubble is None or lesson is None or lesson in names or (not state.hint and not rings):
            previous = None
            continue
        pointed += 1
        ok = takeable(state)
        fault = None
        if state.hint and shape_near(state, state.hint[2], state.hint[3], TIP_REACH, ok) is None:
            on = shape_near(state, state.hint[2], state.hint[3], TIP_REACH)
            fault = "its arrow points at %s" % ("empty space" if on is None else "shape %s, which no tap takes" % on)
        for x, y, _r in rings:
            if fault is None and shape_near(state, x, y, RING_REACH, ok) is None:
                on = shape_near(state, x, y, RING_REACH)
                fault = "a ring lights %s" % ("empty space" if on is None else "shape %s, which no tap takes" % on)
        if fault and previous:
            faults.append("%s: frame %d: %s: %s (and at frame %d)" % (name, state.frame, lesson, fault, previous))
        previous = state.frame if fault else None
    line = "%s: %d taps, %d states with a lesson pointing" % (name, len(taps), pointed)
    if eager and taps and states:
        first_tap = taps[0][0]
        change = next((s.frame for s in states if s.time is not None and s.time > 0), None)
        if change is None:
            line += ", the field never changed"
            faults.append("%s: the field never changed" % name)
        else:
            before = [text for frame, text in whole if frame <= change]
            allowed = min(FIRST_CHANGE_LIMIT, sum(reading_time(t) for t in before) + GRACE)
            waited = (change - first_tap) / FPS
            line += ", the field first changed %.2f s after the first tap (%d lessons before it)" % (waited,
                                                                                                     len(before))
            if waited > allowed:
                faults.append("%s: the field first changed %.2f s after the first tap (frame %d), later than the "
                              "%.2f s allowed" % (name, waited, change, allowed))
    report.append(line)


def main():
    probe, work, level, size, seeds = sys.argv[1:6]
    names = sys.argv[7:] if len(sys.argv) > 6 and sys.argv[6] == "--names" else []
    os.makedirs(work, exist_ok=True)
    faults, report = [], []
    for seed in (int(s) for s in seeds.split(",")):
        for kind in ("eager", "careful", "at-once"):
            output, taps = play(probe, work, level, size, seed, kind)
            check_play("level %s %s seed %d %s" % (level, size, seed, kind), output, taps, names, kind == "eager",
                       faults, report)
    print("\n".join(report + faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
