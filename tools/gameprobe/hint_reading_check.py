#!/usr/bin/env python3
"""The first hints of a level are there to be read, and point as they read.

    hint_reading_check.py STATE WIDTH HEIGHT STEP SECONDS TEXT...

STATE holds gameprobe's lines of a level left untouched from its start, a
"state" and a "texts" every STEP frames. A hint is seen in a state when its
bubble is drawn (a "bubble" line) and its text is read (a "text Text" line).
Every drawn bubble has its arrow (a "hint" line): the hints of such a run
point at what they talk about, and a bubble never stands on the field
pointing at nothing. Each hint whose text begins with one of the TEXTs is
seen for SECONDS at least, as the frames count them (60 a second; a state
stands for the frames up to the next one, STEP after the last).
"""
import sys
from collections import OrderedDict


def main():
    path, _width, _height, step, seconds = sys.argv[1:6]
    texts = sys.argv[6:]
    step = int(step)
    seconds = float(seconds)
    # A state begins with its "field" line; the texts listed after it, up
    # to the next state, are its texts (the step reads them a frame later).
    states = OrderedDict()
    frame_of_state = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            frame, _, rest = line.rstrip("\n").partition(" ")
            if not frame.isdigit():
                continue
            if rest.startswith("field "):
                frame_of_state = int(frame)
                states[frame_of_state] = []
            if frame_of_state is not None:
                states[frame_of_state].append(rest)
    # Each state stands for the frames up to the next one.
    frames = list(states)
    lasts = {frame: (frames[i + 1] - frame if i + 1 < len(frames) else step) for i, frame in enumerate(frames)}
    faults = []
    seen = {text: [] for text in texts}
    for frame, lines in states.items():
        bubble = any(line.startswith("bubble ") for line in lines)
        arrow = any(line.startswith("hint ") for line in lines)
        read = [line[len("text Text "):] for line in lines if line.startswith("text Text ")]
        if bubble and not arrow:
            faults.append("frame %d: a hint's bubble is drawn without its arrow (%s)" % (frame, "; ".join(read)))
        if not bubble:
            continue
        for text in texts:
            if any(words.startswith(text) for words in read):
                seen[text].append(frame)
    report = []
    for text, frames in seen.items():
        shown = sum(lasts[frame] for frame in frames) / 60.0
        span = "frames %d-%d" % (frames[0], frames[-1]) if frames else "never"
        report.append("'%s...': seen %.1f s (%s)" % (text, shown, span))
        if shown < seconds:
            faults.append("'%s...' is seen for %.1f s, less than %.1f s to read it (%s)" % (text, shown, seconds, span))
    print("\n".join(report + faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
