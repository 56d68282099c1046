#!/usr/bin/env python3
"""Checks that a level's pairs come down onto their monsters when a person
takes the lids under them.

    pairs_check.py LEVELSTEP LEVEL_FILE NUMBER SETTLE STEP...

levelstep (LEVELSTEP) runs the level file as level NUMBER at its fixed seed.
Points are file points (960 x 720, y downward) of shapes at the level's start.
    tap:FX,FY         a person taps that candy (a nest, a lid), one tap each
                      second from frame SETTLE on, in the order given, at the
                      place the candy has then
    hint:FX,FY        a tap that closes a tutorial's hint the player sees
                      and so takes no group; a hint not seen then takes no
                      tap (the tap would play), so a person has none to
                      close: the step is left out and takes no second
                      (levelstep draws nothing, so a hint whose bubble
                      waits to find its target on screen is never seen)
    pair:MX,MY:PX,PY  at the end, the candy that started at (PX, PY) is in one
                      group with the monster at (MX, MY): linked to it
                      through candies of its colour, so that a tap on it
                      collects the monster; (MX, MY) may name a nest's
                      candy tapped before, for the monster born of it
Shapes are followed from frame to frame across every tap, so a pair is the
pair that lay on the lid, not any candy of its colour. Every tap must take a
group. The end comes two seconds after the last tap. Prints each pair with
its distance to its monster, and fails (status 1) naming what did not hold.
"""
import math
import os
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_status import how_ended  # noqa: E402

FIELD_HEIGHT = 720.0
FIELD_LEFT = 32.0


def run_states(tool, level, number, frames, steps, at):
    """One run to FRAMES: the shapes and links after each frame of AT (the
    last of them FRAMES), in order, and the frames of every action."""
    result = subprocess.run([tool, "--number", number, "--states", ",".join(str(f) for f in at), level,
                             str(frames)] + steps, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        sys.exit("levelstep ended (%s): %s" % (how_ended(result.returncode), result.stderr.strip()))
    states, actions = [], []
    for line in result.stdout.splitlines():
        words = line.split()
        if words[0] == "state":
            states.append((int(words[1]), [], []))
        elif words[0] == "shape":
            states[-1][1].append((words[2], int(words[3]), float(words[4]), float(words[5])))
        elif words[0] == "link":
            states[-1][2].append((int(words[1]), int(words[2])))
        elif len(words) > 1 and words[1] == "action":
            actions.append(int(words[0]))
    if [frame for frame, _, _ in states] != sorted(set(at)):
        sys.exit("levelstep printed the states of frames %s, not %s" % ([f for f, _, _ in states], at))
    return states, actions


def run(tool, level, number, frames, steps):
    """One run to FRAMES: the shapes and links at its end, and the frames of
    every action."""
    states, actions = run_states(tool, level, number, frames, steps, [frames])
    return states[-1][1], states[-1][2], actions


def field_point(text):
    fx, fy = (float(v) for v in text.split(","))
    return fx + FIELD_LEFT, FIELD_HEIGHT - fy


def follow(before, before_ids, after, born):
    """The ids of the shapes after a frame or two, matched to those before."""
    ids, used = [], set()
    for kind, colour, x, y in after:
        best = None
        for j, (k, c, bx, by) in enumerate(before):
            d = math.hypot(bx - x, by - y)
            if j not in used and k == kind and c == colour and d < 20 and (best is None or d < best[0]):
                best = (d, j)
        if best is None:
            ids.append(born)
        else:
            used.add(best[1])
            ids.append(before_ids[best[1]])
    return ids


def main(argv):
    if len(argv) < 6:
        sys.exit(__doc__)
    tool, level, number, settle = argv[1], argv[2], argv[3], int(argv[4])
    taps, pairs, hints = [], [], []
    for step in argv[5:]:
        kind, _, rest = step.partition(":")
        if kind in ("tap", "hint"):
            taps.append(field_point(rest))
            hints.append(kind == "hint")
        elif kind == "pair":
            monster, _, candy = rest.partition(":")
            pairs.append((field_point(monster), field_point(candy)))
        else:
            sys.exit("unknown step %s" % step)

    start, _, _ = run(tool, level, number, 1, [])

    def start_id(point):
        return min(range(len(start)), key=lambda i: math.hypot(start[i][2] - point[0], start[i][3] - point[1]))

    shapes, links, _ = run(tool, level, number, settle - 1, [])
    ids = list(range(len(shapes)))  # no shape goes before the first tap
    state = {"frame": settle - 1, "shapes": shapes, "ids": ids, "links": links}
    steps, failed, born_of = [], [], {}

    def advance(to, born):
        # Followed in steps of a few frames, so that nothing moves far
        # between two looks; one run shows them all.
        at = list(range(state["frame"] + 5, to, 5)) + [to] if state["frame"] < to else []
        if not at:
            return
        states, actions = run_states(tool, level, number, to, steps, at)
        for frame, shapes, links in states:
            state["ids"] = follow(state["shapes"], state["ids"], shapes, born)
            state.update(frame=frame, shapes=shapes, links=links, actions=actions)

    done = 0
    for n, point in enumerate(taps):
        frame = settle + 60 * done
        target = start_id(point)
        advance(frame - 1, ("born", "late"))
        if target not in state["ids"]:
            sys.exit("tap %d: the shape that started at %s is gone" % (n + 1, point))
        at = state["shapes"][state["ids"].index(target)]
        tap = "%d:tap:%.1f,%.1f" % (frame, at[2], at[3])
        if hints[n] and frame in run(tool, level, number, frame + 1, steps + [tap])[2]:
            print("tap %d: no hint seen at frame %d, none to close" % (n + 1, frame))
            continue
        steps.append(tap)
        done += 1
        advance(frame + 1, ("born", n))
        if frame not in state["actions"] and not hints[n]:
            failed.append("tap %d (%s) took nothing" % (n + 1, steps[-1]))
        born_of[target] = ("born", n)

    advance(settle + 60 * done + 120, ("born", "late"))
    shapes, ids, links = state["shapes"], state["ids"], state["links"]
    neighbours = {}
    for a, b in links:
        neighbours.setdefault(a, set()).add(b)
        neighbours.setdefault(b, set()).add(a)
    print("taps: " + " ".join(steps))
    for monster_point, candy_point in pairs:
        m = start_id(monster_point)
        monster_id = m if start[m][0] == "Monster" else born_of.get(m)
        candy_id = start_id(candy_point)
        what = "the pair candy from (%g, %g) and the monster of (%g, %g)" % (
            candy_point[0] - FIELD_LEFT, FIELD_HEIGHT - candy_point[1],
            monster_point[0] - FIELD_LEFT, FIELD_HEIGHT - monster_point[1])
        if monster_id not in ids or candy_id not in ids:
            failed.append(what + ": one of them is gone")
            continue
        mi, ci = ids.index(monster_id), ids.index(candy_id)
        colour = shapes[mi][1]
        # The monster's group: shapes of its colour linked to it.
        group, stack = {mi}, [mi]
        while stack:
            for j in neighbours.get(stack.pop(), ()):
                if j not in group and shapes[j][1] == colour and shapes[j][0] in ("Character", "Monster"):
                    group.add(j)
                    stack.append(j)
        distance = math.hypot(shapes[mi][2] - shapes[ci][2], shapes[mi][3] - shapes[ci][3])
        held = ci in group
        print("%s: %.0f px apart, %s" % (what, distance, "in one group" if held else "apart"))
        if not held:
            failed.append(what + " are not in one group")
    for line in failed:
        print("FAIL: " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
