#!/usr/bin/env python3
"""gameprobe.pause_icons: the pause window's music and sound buttons in the
colours of the main menu's, read back from the drawn screens.

    pause_icons_check.py GAMEPROBE WORK

At 1024 x 768 (the design size, one pixel a design pixel) the main menu is
shot with its sound and music buttons at rest (88 pixels wide, at (170, 70)
and (270, 70) from the bottom left), then level 1's pause window with its
own (60 pixels wide, at (300, 295) and (300, 355)), at rest as the window
opens and again after its music button was clicked (checked: its sound
button unchecked). Both are the same picture: the mean colour of the
middle of each button (the disc within RING of its half width, well inside
its round picture) must be the main menu's, each channel within TOLERANCE
of it.
"""
import os
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_status import how_ended  # noqa: E402

from shot_check import probe_folders, read_ppm

RING = 0.6
TOLERANCE = 0.1
HEIGHT = 768


def disc_mean(path, x, y, width):
    """The mean colour of the disc within RING of the half width round the
    design point (x, y) (y up)."""
    shot_width, _, data = read_ppm(path)
    cx, cy = x, HEIGHT - y
    r = RING * width / 2
    total = [0, 0, 0]
    count = 0
    for py in range(int(cy - r), int(cy + r) + 1):
        for px in range(int(cx - r), int(cx + r) + 1):
            if (px + 0.5 - cx) ** 2 + (py + 0.5 - cy) ** 2 > r * r:
                continue
            at = (py * shot_width + px) * 3
            for c in range(3):
                total[c] += data[at + c]
            count += 1
    return [t / count for t in total]


def run(probe, work, steps):
    home, runtime, env = probe_folders(work)
    result = subprocess.run([probe, "--size", "1024x768"] + steps, env=env, cwd=home, capture_output=True, text=True,
                            timeout=600)
    shutil.rmtree(runtime, ignore_errors=True)
    if result.returncode != 0:
        sys.exit("gameprobe %s failed (%s): %s" % (" ".join(steps), how_ended(result.returncode), result.stderr))


def main():
    probe, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    shot = lambda name: os.path.join(work, name + ".ppm")
    run(probe, work, ["--start", "MainMenu", "wait:activate MainMenuScreen", "settle", "frames:90",
                      "shot:" + shot("menu")])
    run(probe, work, ["--level", "1", "wait:level", "back", "wait:window PauseWindow open", "settle", "frames:40",
                      "shot:" + shot("pause"), "press:MusicButton", "frames:30", "shot:" + shot("checked")])
    menu = {"sound": disc_mean(shot("menu"), 170, 70, 88), "music": disc_mean(shot("menu"), 270, 70, 88)}
    places = {"sound": (300, 295), "music": (300, 355)}
    faults = []
    for name in ("pause", "checked"):
        for button, (x, y) in places.items():
            seen = disc_mean(shot(name), x, y, 60)
            want = menu[button]
            print("%s: the %s button %s, the main menu's %s" %
                  (name, button, " ".join("%.0f" % v for v in seen), " ".join("%.0f" % v for v in want)))
            if any(abs(s - w) > TOLERANCE * 255 for s, w in zip(seen, want)):
                faults.append("%s: the pause window's %s button shows %s where the main menu's shows %s" %
                              (name, button, " ".join("%.0f" % v for v in seen), " ".join("%.0f" % v for v in want)))
    if faults:
        sys.exit("\n".join(faults))


main()
