#!/usr/bin/env python3
"""An eager player is taught every lesson of the level.

    eager_lessons_check.py OUTPUT WIDTH HEIGHT TEXT...

OUTPUT holds gameprobe's lines of a level played with --lessons by an
eager player (mash: a group tapped every quarter second from the level's
first running frame). Each lesson whose text begins with one of the TEXTs
must have its bubble drawn (a "lesson drawn ID TEXT" line) before the
level ends: a lesson that waits for a still pile, or whose object a tap
took, still comes. Prints the frame at which each lesson was first drawn.
"""
import sys


def main():
    path = sys.argv[1]
    texts = sys.argv[4:]
    drawn = {}
    ended = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            frame, _, rest = line.rstrip("\n").partition(" ")
            if not frame.isdigit():
                continue
            if rest.startswith("lesson drawn "):
                words = rest[len("lesson drawn "):].partition(" ")[2]
                for text in texts:
                    if words.startswith(text) and text not in drawn:
                        drawn[text] = int(frame)
            elif rest.startswith("finished ") and ended is None:
                ended = rest
    report = []
    faults = []
    for text in texts:
        if text in drawn:
            report.append("'%s...': drawn at frame %d" % (text, drawn[text]))
        else:
            faults.append("'%s...' is never drawn (%s)" % (text, ended or "the level did not end"))
    print("\n".join(report + faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
