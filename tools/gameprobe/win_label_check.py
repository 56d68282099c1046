#!/usr/bin/env python3
"""gameprobe.win_label: the win label still reads once the finish window has come.

    win_label_check.py GAMEPROBE WORK

Level 1 (seed 1) is played to its win at 1024 x 768 (the design size) and the
screen is shot once the finish window has shown. The win label stands in the
band between the heads-up display and the window's panel (its middle at
design y 692 from the bottom, so 76 pixels from the top): its letters' fill,
the brightest pixels of its box, must stand out from what lies behind them
(the box's most common shade) by a contrast ratio of at least 3:1, measured
as the web's guidelines measure text (relative luminance of sRGB).
"""
import os
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_status import how_ended  # noqa: E402

from shot_check import probe_folders, read_ppm


def luminance(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def main():
    probe, work = sys.argv[1], sys.argv[2]
    home, run, env = probe_folders(work)
    shot = os.path.join(work, "finish.ppm")
    steps = ["--size", "1024x768", "--seed", "1", "wait:level", "settle", "play", "wait:window FinishWindow open",
             "shown", "shot:" + shot]
    result = subprocess.run([probe] + steps, env=env, cwd=home, capture_output=True, text=True, timeout=600)
    shutil.rmtree(run, ignore_errors=True)
    if result.returncode != 0:
        sys.exit("gameprobe failed (%s): %s" % (how_ended(result.returncode), result.stderr))
    width, height, pixels = read_ppm(shot)
    # The label's box: 400 x 40 pixels about its middle.
    box = []
    for y in range(76 - 20, 76 + 20):
        for x in range(512 - 200, 512 + 200):
            at = (y * width + x) * 3
            box.append(tuple(pixels[at:at + 3]))
    shades = {}
    for rgb in box:
        key = tuple(c // 8 for c in rgb)
        shades[key] = shades.get(key, 0) + 1
    behind_key = max(shades, key=shades.get)
    behind = [rgb for rgb in box if tuple(c // 8 for c in rgb) == behind_key]
    behind_l = sum(luminance(rgb) for rgb in behind) / len(behind)
    lights = sorted(box, key=luminance)
    fill = lights[-max(1, len(lights) // 50):]
    fill_l = sum(luminance(rgb) for rgb in fill) / len(fill)
    ratio = (max(fill_l, behind_l) + 0.05) / (min(fill_l, behind_l) + 0.05)
    print("fill %s, behind %s: %.2f:1" % (fill[len(fill) // 2], behind[0], ratio))
    if ratio < 3.0:
        sys.exit("the win label reads at %.2f:1 against what lies behind it, under 3:1" % ratio)


main()
