#!/usr/bin/env python3
"""gameprobe.muted_button: the main menu's sound button crossed out, read back.

    muted_button_check.py GAMEPROBE WORK

The main menu at 1024 x 768 (the design size: the button stands at (170, 70)
from the bottom left, 88 pixels wide) is shot with the sound at its stored
volume, after its slider is pulled to the left end (muted), and after it is
pushed back up. The red bar of the muted mark must show over the button only
while the sound is muted. A second game on the same user folders opens the
menu with the muted volume the first one stored: the bar shows at once.
"""
import os
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_status import how_ended  # noqa: E402

from shot_check import probe_folders, read_ppm


def red_pixels(path, left, top, size):
    width, _, data = read_ppm(path)
    count = 0
    for y in range(top, top + size):
        for x in range(left, left + size):
            r, g, b = data[(y * width + x) * 3:(y * width + x) * 3 + 3]
            if r > 180 and g < 80 and b < 80:
                count += 1
    return count


def main():
    probe, work = sys.argv[1], sys.argv[2]
    home, run, env = probe_folders(work)
    shot = lambda name: os.path.join(work, name)
    steps = ["--size", "1024x768", "--start", "MainMenu", "wait:activate MainMenuScreen", "settle", "frames:90",
             "shot:" + shot("on.ppm"), "press:SoundButton", "frames:30", "press:SoundSlider@0.01,0.5", "frames:30",
             "shot:" + shot("muted.ppm"), "press:SoundSlider@0.9,0.5", "frames:30", "shot:" + shot("back_on.ppm"),
             "press:SoundSlider@0.01,0.5", "frames:30", "press:SoundButton", "frames:30"]
    result = subprocess.run([probe] + steps, env=env, cwd=home, capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        sys.exit("gameprobe failed (%s): %s" % (how_ended(result.returncode), result.stderr))
    # The second start reads the profile the first one saved.
    result = subprocess.run([probe, "--size", "1024x768", "--start", "MainMenu", "wait:activate MainMenuScreen",
                             "settle", "frames:90", "shot:" + shot("reopened.ppm")],
                            env=env, cwd=home, capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        sys.exit("gameprobe failed (%s): %s" % (how_ended(result.returncode), result.stderr))
    shutil.rmtree(run, ignore_errors=True)
    # The button's square in client pixels (top-left origin).
    left, top, size = 170 - 40, 768 - 70 - 40, 80
    counts = {name: red_pixels(shot(name + ".ppm"), left, top, size)
              for name in ("on", "muted", "back_on", "reopened")}
    print(counts)
    failures = []
    for name, crossed in (("on", False), ("muted", True), ("back_on", False), ("reopened", True)):
        if crossed and counts[name] < 100:
            failures.append("%s: the sound button is not crossed out (%d red pixels)" % (name, counts[name]))
        if not crossed and counts[name] > 0:
            failures.append("%s: the sound button is crossed out (%d red pixels)" % (name, counts[name]))
    if failures:
        sys.exit("\n".join(failures))


main()
