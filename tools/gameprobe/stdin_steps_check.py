#!/usr/bin/env python3
"""gameprobe --stdin: steps read from standard input once the given ones are
done run in the same game as if they had been on the command line.

    stdin_steps_check.py GAMEPROBE WORK

  - taken one line at a time, each answered before the next is sent (as
    play_clock_check.py drives the probe), the steps print what one run given
    all of them on its command line prints, byte for byte, and a line
    "F ready" each time it has done its steps, F the frame of the last state
    it printed, before it waits;
  - all lines at once, a blank one among them: the same lines again;
  - no line at all: the game ends as after its last given step;
  - a line with an unknown step, or with "next": status 1, the cause named,
    no step of that line run;
  - the driver names a probe that ends before it has done its steps, with
    the probe's own error.

Prints each case; status 1 on the first that fails.
"""
import os
import re
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_status import how_ended  # noqa: E402

from play_clock_check import Probe
from shot_check import probe_folders

BASE = ["--seed", "3", "--level", "5", "wait:level"]
LINES = [["state", "frames:30"], [], ["state"], ["frames:40", "state"]]


def run(probe, work, args, stdin=None):
    home, runtime, env = probe_folders(work)
    env["SDL_AUDIODRIVER"] = "none"
    try:
        return subprocess.run([probe] + args, env=env, cwd=home, input=stdin, capture_output=True, text=True,
                              timeout=300)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


READY = re.compile(r"^(-?\d+) ready\n", re.M)


def without_readies(text):
    """The frames of the text's "F ready" lines, and the text without them."""
    return [int(f) for f in READY.findall(text)], READY.sub("", text)


def last_field_frame(text):
    frames = [int(line.split()[0]) for line in text.splitlines() if line.split()[1:2] == ["field"]]
    return frames[-1] if frames else None


def main():
    probe, work = sys.argv[1:3]
    whole = run(probe, work, BASE + [step for line in LINES for step in line])
    if whole.returncode != 0 or whole.stdout.count(" field ") != 3:
        fail("gameprobe %s: %s, %d states:\n%s%s" % (" ".join(BASE), how_ended(whole.returncode),
                                                            whole.stdout.count(" field "), whole.stdout,
                                                            whole.stderr))

    # One line at a time: after each, the lines so far and the frame of the
    # last state.
    driven = Probe(probe, work, BASE)
    for line in LINES:
        if not line:
            continue
        so_far = driven.step(line)
        if not whole.stdout.startswith(so_far):
            fail("after %s the driven probe printed\n%s\nwhich does not begin the whole run's lines" %
                 (" ".join(line), so_far))
        if line[-1] == "state" and last_field_frame(so_far) is None:
            fail("after %s no state is printed yet" % " ".join(line))
    output = driven.close()
    if output != whole.stdout:
        fail("driven a line at a time the probe printed\n%s\nwhere one run printed\n%s" % (output, whole.stdout))
    if len(driven.readies) != 4 or driven.readies[-1] != last_field_frame(whole.stdout):
        fail("driven a line at a time the probe said ready at frames %s" % driven.readies)
    print("a line at a time: the same %d lines as one run, ready at frames %s" %
          (len(output.splitlines()), " ".join(map(str, driven.readies))))

    # All at once, a blank line among them: "ready" each time the steps are
    # done (the blank line brings none), the last at the last state's frame.
    text = "".join(" ".join(line) + "\n" for line in LINES)
    piped = run(probe, work, ["--stdin"] + BASE, text)
    readies, lines = without_readies(piped.stdout)
    errors = [line for line in piped.stderr.splitlines() if "ALSA" not in line]
    if piped.returncode != 0 or lines != whole.stdout or errors:
        fail("with the lines piped: %s, errors %s, printed\n%s" % (how_ended(piped.returncode), errors, piped.stdout))
    if len(readies) != 4 or readies != sorted(readies) or readies[-1] != last_field_frame(whole.stdout):
        fail("with the lines piped the probe said ready at frames %s (expected 4, the last at frame %s)" %
             (readies, last_field_frame(whole.stdout)))
    print("piped: the same lines, ready at frames %s" % " ".join(map(str, readies)))

    # No line: the game ends as after the given steps.
    alone = run(probe, work, BASE)
    empty = run(probe, work, ["--stdin"] + BASE, "")
    readies, lines = without_readies(empty.stdout)
    if empty.returncode != 0 or lines != alone.stdout or len(readies) != 1 or "deleted GameScreen" not in lines:
        fail("with nothing on standard input: %s, printed\n%s\nwhere %s alone printed\n%s" %
             (how_ended(empty.returncode), empty.stdout, " ".join(BASE), alone.stdout))
    print("no line: the game ends after its given steps")

    # Lines the probe refuses.
    for line, cause in (("state bogus:1", "gameprobe: unknown step bogus:1 on standard input"),
                        ("state next", "gameprobe: next is not taken on standard input")):
        refused = run(probe, work, ["--stdin"] + BASE, line + "\n")
        if refused.returncode != 1 or cause not in refused.stderr or " field " in refused.stdout:
            fail("the line '%s': %s, errors %s, printed\n%s" % (line, how_ended(refused.returncode), refused.stderr,
                                                                      refused.stdout))
        print("the line '%s': status 1, %s" % (line, cause))

    # A probe that ends under its driver: named, with its error.
    dying = Probe(probe, work, BASE)
    try:
        dying.step(["bogus:1"])
        fail("the driver went on after its probe ended")
    except SystemExit as ended:
        message = str(ended.code)
        if "ended (status 1) before it had done its steps" not in message or "unknown step bogus:1" not in message:
            fail("the driver said '%s' of a probe that refused a step" % message)
        print("a probe that ends: %s" % message.splitlines()[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
