#!/usr/bin/env python3
"""A greedy player's level, watched state by state: the clock runs while no
hint is seen, no tap vanishes, and a hint's arrow keeps to one candy.

    play_clock_check.py GAMEPROBE WORK LEVEL_FILE LEVEL WIDTHxHEIGHT SEED [TAPS [FIRST_TAP]]

The player plays the level as gameprobe's play:greedy does (the largest group
of one colour), one tap every TAP_EVERY frames, the first after FIRST_TAP
frames (default 120; a person who reads the level first taps later), up to
TAPS taps (default 40) or the level's end, with a "state" every
STATE_EVERY frames, the last of them just before the next tap. One probe
plays it all (gameprobe --stdin): the player picks each tap from the last
state the probe printed and sends it with the steps up to the next tap; the
probe's lines are those of one run given every step from the start.
They are checked while the level runs: up to
its win (the first state that counts as many monsters collected as the
"starCountGoal" of LEVEL_FILE, the level's file) or its end:

  - the clock: between two states in neither of which a hint's bubble is
    drawn, from the first tap that played (the level's first action) to the
    last, it advances by the frames between them (a sixtieth of a second
    each);
  - the taps: a tap either lands while a hint's bubble is drawn (the hint
    may take it, or hold it until it has been read) or while a lesson holds
    the field ("hold": it takes every tap, also before its bubble has come),
    or plays: the group it lands on is gone from the field a few frames
    later;
  - the arrow: while the same bubble points at the same group, its tip does
    not move from a candy to another that still lies in the highlighted
    group at about the same height (a candy that lies clearly nearer the
    bubble may take over).

Prints the level's time against the frames played and each fault; status 1
on a fault, 0 otherwise.
"""
import os
import re
import select
import shutil
import subprocess
import sys
import time
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_status import how_ended  # noqa: E402

from shot_check import probe_folders

FIRST_TAP = 120
TAP_EVERY = 36
STATE_EVERY = 6
# The heads-up display's band at the top, which the greedy player leaves alone.
HUD_BAND = 72
# Frames of slack for the clock between two states (a frame's rounding).
CLOCK_SLACK = 1.5 / 60


class State:
    def __init__(self, frame):
        self.frame = frame
        self.shapes = {}  # id -> (kind, colour, x, y, r), live shapes only
        self.links = []
        self.bubble = None
        self.hint = None
        self.highlight = None
        self.time = None
        self.collected = 0
        self.hold = False
        self.past_bars = False


def read_states(text):
    states = []
    finished = None
    for line in text.splitlines():
        words = line.split()
        if len(words) < 2 or not words[0].isdigit():
            continue
        frame, kind = int(words[0]), words[1]
        if kind == "finished" and finished is None:
            finished = frame
        if kind == "field":
            states.append(State(frame))
            continue
        if not states or states[-1].frame != frame:
            continue
        s = states[-1]
        if kind == "shape" and not s.past_bars:
            s.shapes[words[2]] = (words[3], words[4], float(words[5]), float(words[6]), float(words[7]))
        elif kind == "bar":
            s.past_bars = True
        elif kind == "link":
            s.links.append((words[2], words[3]))
        elif kind == "bubble":
            s.bubble = tuple(float(w) for w in words[2:6])
        elif kind == "hint":
            s.hint = tuple(float(w) for w in words[2:6])
        elif kind == "highlight":
            s.highlight = tuple(float(w) for w in words[2:6])
        elif kind == "time":
            s.time = float(words[2])
        elif kind == "collected":
            s.collected = int(words[2])
        elif kind == "hold":
            s.hold = True
    return states, finished


def groups(state):
    """The groups a tap takes: live candies, monsters and bombs of one colour
    joined by links, as lists of ids."""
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


def shape_at(state, x, y):
    best = None
    for i, (kind, _colour, sx, sy, r) in state.shapes.items():
        d = ((sx - x) ** 2 + (sy - y) ** 2) ** 0.5
        if d <= r and (best is None or d < best[1]):
            best = (i, d)
    return best[0] if best else None


def pick_tap(state, height):
    """The greedy player's tap: a shape of the largest group, off the band."""
    best = None
    for group in groups(state):
        if len(group) < 2:
            continue
        reachable = [i for i in group if state.shapes[i][3] >= HUD_BAND and 0 <= state.shapes[i][3] < height]
        if reachable and (best is None or len(group) > len(best[0])):
            best = (group, reachable[0])
    if not best:
        return None
    _kind, _colour, x, y, _r = state.shapes[best[1]]
    return int(x), int(y)


# Seconds for the whole play, the probe's start-up included (it takes a few;
# the check's own time limit is longer, so that this names the cause).
DEADLINE = 300
READY = re.compile(r"^(-?\d+) ready$")


class Probe:
    """One gameprobe that takes its steps a line at a time (--stdin): each
    call gives it steps and answers everything it has printed so far once it
    has done them (its "F ready" lines left out); close() ends it and
    answers its whole output. A probe that ends early, fails or misses the
    deadline ends the check, named."""

    def __init__(self, probe, work, args):
        self.home, self.runtime, env = probe_folders(work)
        env["SDL_AUDIODRIVER"] = "none"
        self.args = args
        self.deadline = time.monotonic() + DEADLINE
        self.out = []  # the lines printed, "ready" left out
        self.partial = b""
        self.readies = []  # the frames of the "F ready" lines
        self.err = bytearray()
        self.process = subprocess.Popen([probe, "--stdin"] + args, env=env, cwd=self.home, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.sent = []
        self.wait_ready()

    def fail(self, why):
        self.process.kill()
        self.process.wait()
        self.cleanup()
        sys.exit("gameprobe --stdin %s (then %s): %s; its errors: %s" %
                 (" ".join(self.args), " ".join(self.sent) or "no step", why,
                  self.err.decode(errors="replace").strip() or "none"))

    def cleanup(self):
        shutil.rmtree(self.runtime, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)

    def read_until(self, readies):
        """Reads what the probe writes until it has said "ready" `readies`
        times in all, or its outputs end; false when they end first."""
        out = self.process.stdout.fileno()
        streams = [out, self.process.stderr.fileno()]
        while len(self.readies) < readies:
            if not streams:
                return False
            left = self.deadline - time.monotonic()
            if left <= 0:
                self.fail("not done within %d s" % DEADLINE)
            readable, _, _ = select.select(streams, [], [], left)
            for fd in readable:
                chunk = os.read(fd, 65536)
                if not chunk:
                    streams.remove(fd)
                elif fd != out:
                    self.err += chunk
                else:
                    lines = (self.partial + chunk).split(b"\n")
                    self.partial = lines.pop()
                    for line in lines:
                        text = line.decode(errors="replace")
                        ready = READY.match(text)
                        if ready:
                            self.readies.append(int(ready.group(1)))
                        else:
                            self.out.append(text + "\n")
        return True

    def wait_ready(self):
        if not self.read_until(len(self.readies) + 1):
            status = self.process.wait()
            self.fail("ended (%s) before it had done its steps" % how_ended(status))

    def step(self, steps):
        self.sent += steps
        try:
            self.process.stdin.write((" ".join(steps) + "\n").encode())
            self.process.stdin.flush()
        except BrokenPipeError:
            status = self.process.wait()
            self.fail("ended (%s) before it took its steps" % how_ended(status))
        self.wait_ready()
        return self.output()

    def output(self):
        return "".join(self.out)

    def close(self):
        self.process.stdin.close()
        self.read_until(float("inf"))
        try:
            status = self.process.wait(timeout=max(1.0, self.deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.fail("did not end within %d s" % DEADLINE)
        if status != 0:
            self.fail("ended (%s)" % how_ended(status))
        self.cleanup()
        return self.output() + self.partial.decode(errors="replace")


def states_steps(frames):
    steps = []
    for _ in range(frames // STATE_EVERY):
        steps += ["frames:%d" % STATE_EVERY, "state"]
    return steps


def level_goal(path):
    with open(path, encoding="utf-8") as f:
        found = re.search(r'Name="starCountGoal">\s*<string>(\d+)</string>', f.read())
    return int(found.group(1)) if found else None


def main():
    probe, work, level_file, level, size, seed = sys.argv[1:7]
    taps_wanted = int(sys.argv[7]) if len(sys.argv) > 7 else 40
    first_tap = int(sys.argv[8]) if len(sys.argv) > 8 else FIRST_TAP
    goal = level_goal(level_file)
    width, height = (int(v) for v in size.split("x"))
    base = ["--seed", seed, "--level", level, "--size", size, "wait:level", "state"]
    run = Probe(probe, work, base + states_steps(first_tap))
    output = run.output()
    taps = []  # (x, y)
    while len(taps) < taps_wanted:
        states, finished = read_states(output)
        if finished is not None or not states:
            break
        tap = pick_tap(states[-1], height)
        if tap is None:
            break
        taps.append(tap)
        output = run.step(["tap:%d,%d" % tap] + states_steps(TAP_EVERY))
    # A level that ended (no group left to take, or won) reports its end once
    # its end sequence has run.
    if read_states(output)[1] is None:
        run.step(["frames:900", "state"])
    output = run.close()
    with open(os.path.join(work, "state.txt"), "w") as f:
        f.write(output)
    states, finished = read_states(output)
    return check(states, finished, taps, goal, first_tap)


def check(states, finished, taps, goal, first_tap):
    faults = []
    all_states = states
    # The level runs up to its win, where its clock stops, or its end.
    won = next((s.frame for s in states if goal and s.collected >= goal), None)
    if won is not None:
        finished = won if finished is None else min(won, finished)
    if finished is not None:
        states = [s for s in states if s.frame < finished]
    # The state just before each tap ends the run of states before it: the
    # first state at the level's start, first_tap / STATE_EVERY before the
    # first tap, TAP_EVERY / STATE_EVERY between taps. A tap plays when the
    # shape it lands on is gone before the next tap.
    per = TAP_EVERY // STATE_EVERY
    outcomes = []  # (state before, x, y, played or None when a hint is seen)
    for n, (x, y) in enumerate(taps):
        at = first_tap // STATE_EVERY + n * per
        if at >= len(states):
            break
        s0 = states[at]
        if s0.bubble is not None or s0.hold:
            # A hint the player sees may take it (or hold it until it has
            # been read), and a lesson that holds the field takes it.
            outcomes.append((s0, x, y, None))
            continue
        shape = shape_at(s0, x, y)
        # Gone before the next tap; a group with a lightning bomb, whose
        # strike takes its time, before the one after.
        group = next((g for g in groups(s0) if shape in g), [])
        strike = any(s0.shapes[i][0] == "lightning" for i in group)
        later = all_states[at + 1:at + 1 + (2 if strike else 1) * per]
        played = shape is not None and any(shape not in s.shapes for s in later)
        outcomes.append((s0, x, y, played))
    played_frames = [s0.frame for s0, _x, _y, played in outcomes if played]
    last_played = played_frames[-1] if played_frames else None
    for s0, x, y, played in outcomes:
        # Once the level has ended (it reports its end later), taps play no
        # more: the taps after the last one that played are not counted then.
        if played is False and not (finished is not None and last_played is not None and s0.frame > last_played):
            faults.append("frame %d: the tap at (%d, %d) vanished: no hint is seen and the candy it landed on "
                          "is still there at the next tap" % (s0.frame, x, y))
    # The clock: it counts from the first action, the first tap that played
    # (its state after the tap on), to the last.
    first_played = played_frames[0] if played_frames else None
    for s0, s1 in zip(states, states[1:]):
        if s0.time is None or s1.time is None:
            faults.append("frame %d: no time line" % s1.frame)
            break
        if last_played is None or s1.frame > last_played:
            break
        if s0.bubble is not None or s1.bubble is not None or s0.frame <= first_played:
            continue
        ran = s1.time - s0.time
        expected = (s1.frame - s0.frame) / 60.0
        if ran < expected - CLOCK_SLACK:
            faults.append("frames %d-%d: no hint is seen, but the clock ran %.2f s of %.2f s" %
                          (s0.frame, s1.frame, ran, expected))
    # The arrow.
    for s0, s1 in zip(states, states[1:]):
        if not (s0.hint and s1.hint and s0.bubble and s1.bubble and s0.highlight and s1.highlight):
            continue
        if abs(s0.bubble[2] - s1.bubble[2]) > 2 or abs(s0.bubble[3] - s1.bubble[3]) > 2:
            continue  # another hint
        a = shape_at(s0, s0.hint[2], s0.hint[3])
        b = shape_at(s1, s1.hint[2], s1.hint[3])
        if a is None or b is None or a == b or a not in s1.shapes:
            continue
        hx, hy, hw, hh = s1.highlight
        _k, _c, ax, ay, ar = s1.shapes[a]
        if not (hx <= ax <= hx + hw and hy <= ay <= hy + hh):
            continue  # no longer in the highlighted group
        above = s1.hint[1] < s1.hint[3]
        by = s1.shapes[b][3]
        nearer = (ay - by) if above else (by - ay)
        if nearer > ar / 2:
            continue  # the other candy lies clearly nearer the bubble
        faults.append("frames %d-%d: the arrow moved from candy %s to candy %s of the same group" %
                      (s0.frame, s1.frame, a, b))
    end = states[-1] if states else None
    if end and end.time is not None and states:
        started = first_played
        seen = sum(b.frame - a.frame for a, b in zip(states, states[1:])
                   if a.bubble is not None and started is not None and a.frame >= started)
        played = (end.frame - started) / 60.0 if started is not None else 0.0
        print("%d taps; time %.2f s for %.2f s of play since the clock started, %.2f s of it with a hint seen" %
              (len(taps), end.time, played, seen / 60.0))
    print("\n".join(faults) if faults else "no fault")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
