#!/usr/bin/env python3
"""Checks that levelstep --states shows the level at each frame as a run
ending at that frame does.

    states_check.py LEVELSTEP NUMBER LEVEL_FILE F,F,... [STEP...]

One run of the level file as level NUMBER to the last frame listed, with the
steps and --states F,F,...; then, for each frame listed, a plain run to that
frame with the steps due by then. The state after each frame ("state N" and
the lines up to the next event or state) must be the state a plain run to N
prints at its end, byte for byte, and the run with --states must print what
a plain run to its last frame prints, once the other states and the line
naming the last are taken out. Fails (status 1) naming the first difference.
"""
import os
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_status import how_ended  # noqa: E402


def run(tool, args):
    result = subprocess.run([tool] + args, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        sys.exit("levelstep %s ended (%s): %s" % (" ".join(args), how_ended(result.returncode), result.stderr.strip()))
    return result.stdout.splitlines()


def is_event(line):
    return line[:1].isdigit()


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    tool, number, level, frames = argv[1], argv[2], argv[3], sorted({int(f) for f in argv[4].split(",")})
    steps = argv[5:]
    last = frames[-1]
    lines = run(tool, ["--number", number, "--states", argv[4], level, str(last)] + steps)

    # Split the run into its states and the rest.
    states, rest, frame = {}, [], None
    for line in lines:
        if line.startswith("state "):
            frame = int(line.split()[1])
            if frame in states:
                sys.exit("state %d printed twice" % frame)
            states[frame] = []
        elif frame is not None and not is_event(line):
            states[frame].append(line)
        else:
            frame = None
            rest.append(line)
    failed = []
    if sorted(states) != frames:
        failed.append("states printed for frames %s, not %s" % (sorted(states), frames))
    plain = run(tool, ["--number", number, level, str(last)] + steps)
    if rest + states.get(last, []) != plain:
        failed.append("the run with --states differs from a plain run to %d in more than its states" % last)

    for frame in frames:
        due = [step for step in steps if int(step.split(":")[0]) <= frame]
        output = run(tool, ["--number", number, level, str(frame)] + due)
        at = next(i for i, line in enumerate(output) if line.startswith("field "))
        if states.get(frame) != output[at:]:
            failed.append("the state after frame %d differs from a run ending there" % frame)
        else:
            print("frame %d: %d lines, as a run ending there" % (frame, len(output) - at))
    for line in failed:
        print("FAIL: " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
