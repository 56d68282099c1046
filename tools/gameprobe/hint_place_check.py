#!/usr/bin/env python3
"""A hint's bubble is placed once, where it leaves the level's title and the
heads-up display in sight, and only once what it points at holds still.

    hint_place_check.py STATE WIDTH HEIGHT [unpointed]

STATE holds gameprobe's lines of a level played with a "state" and a "texts"
every few frames. In every state:

  - no drawn bubble ("bubble" line) covers a piece of the heads-up display
    ("bar" lines);
  - no bubble is drawn while the level's title is read ("text StartLabel");
  - a bubble drawn at the same size in two states in a row stands at the
    same place (it springs open about its arrow's tip, and only then does
    its size change);
  - the first hint's arrow ("hint" line) points where it pointed when its
    bubble was first drawn, within TIP_SWAY pixels (at a client HEIGHT of
    768; more at a larger one), for the first second: its bubble showed
    once the pile it points at had come to rest.

With "unpointed" the hints of the run need not point at anything (a bubble
of text that stands in its place): the first hint's arrow is watched only
when one is drawn.

Prints what it found and each fault; status 1 on a fault, 0 otherwise.
"""
import sys

# The arrow's tip may follow a candy that still sinks or rocks a little; a
# bubble that rides a settling pile moves its arrow 12 px and more every
# half second.
TIP_SWAY = 12.0
# Frames of the first hint's arrow that are watched.
FIRST_FRAMES = 60
# Pixels: rounding of the printed numbers.
SLACK = 1.0


class State:
    def __init__(self, frame):
        self.frame = frame
        self.bars = []
        self.bubble = None
        self.tip = None
        self.title = False


def read_states(path):
    states = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if len(words) < 2 or not words[0].isdigit():
                continue
            # A state begins with its "field" line; the texts that its
            # "texts" step reads a frame later follow it.
            if words[1] == "field":
                states.append(State(int(words[0])))
            if not states:
                continue
            s = states[-1]
            if words[1] == "bar":
                s.bars.append((words[2], *(float(w) for w in words[3:7])))
            elif words[1] == "bubble":
                s.bubble = tuple(float(w) for w in words[2:6])
            elif words[1] == "hint":
                s.tip = (float(words[4]), float(words[5]))
            elif words[1] == "text" and words[2] == "StartLabel":
                s.title = True
    return states


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return (max(0.0, min(ax + aw, bx + bw) - max(ax, bx) - SLACK) *
            max(0.0, min(ay + ah, by + bh) - max(ay, by) - SLACK))


def main():
    states = read_states(sys.argv[1])
    sway_limit = TIP_SWAY * max(1.0, float(sys.argv[3]) / 768)
    faults = []
    for s in states:
        if s.bubble is None:
            continue
        for name, *bar in s.bars:
            if overlap(s.bubble, bar) > 0:
                faults.append("frame %d: the bubble at (%.1f, %.1f) %.1f x %.1f covers the heads-up display's %s" %
                              (s.frame, *s.bubble, name))
        if s.title:
            faults.append("frame %d: a bubble is drawn over the level while its title is read" % s.frame)
    for a, b in zip(states, states[1:]):
        if a.bubble is None or b.bubble is None:
            continue
        same_size = abs(a.bubble[2] - b.bubble[2]) <= SLACK and abs(a.bubble[3] - b.bubble[3]) <= SLACK
        moved = max(abs(a.bubble[0] - b.bubble[0]), abs(a.bubble[1] - b.bubble[1]))
        if same_size and moved > SLACK:
            faults.append("frames %d-%d: the bubble moved %.1f px, from (%.1f, %.1f) to (%.1f, %.1f)" %
                          (a.frame, b.frame, moved, a.bubble[0], a.bubble[1], b.bubble[0], b.bubble[1]))
    unpointed = len(sys.argv) > 4 and sys.argv[4] == "unpointed"
    first = next((s for s in states if s.bubble is not None and s.tip is not None), None)
    if unpointed and not any(s.bubble is not None for s in states):
        faults.append("no hint's bubble is drawn")
    if first is None:
        if not unpointed:
            faults.append("no hint's bubble is drawn with its arrow")
    else:
        sway = 0.0
        for s in states:
            if s.frame < first.frame or s.frame > first.frame + FIRST_FRAMES or s.tip is None:
                continue
            sway = max(sway, ((s.tip[0] - first.tip[0]) ** 2 + (s.tip[1] - first.tip[1]) ** 2) ** 0.5)
        print("first bubble drawn at frame %d; its arrow's tip moves %.1f px in the next %d frames" %
              (first.frame, sway, FIRST_FRAMES))
        if sway > sway_limit:
            faults.append("the first hint's arrow moves %.1f px in the %d frames after its bubble is drawn at "
                          "frame %d: it shows before what it points at is still" % (sway, FIRST_FRAMES, first.frame))
    print("\n".join(faults) if faults else "no fault")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
