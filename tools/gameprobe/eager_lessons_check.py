#!/usr/bin/env python3
"""An eager player is taught every lesson of the level: each is on the
screen whole for as long as it takes to read it, and the level's clock
stands still only while one is read.

    eager_lessons_check.py OUTPUT WIDTH HEIGHT TEXT...

OUTPUT holds gameprobe's lines (--lessons) of one game or more ("next"
between them, each beginning with "0 seed N") of a level played by an eager
player (mash: a group tapped every quarter second from the level's first
running frame). Frame by frame the probe says when each lesson's bubble
begins and ends a stretch on the screen whole: drawn, finished showing
(sprung open, opaque), inside the window and under no window ("lesson
whole", "lesson hidden"). In every game:

  - every lesson that comes is on the screen whole, from the first frame it
    is, for its reading time without a break: READ_FLOOR seconds, or its
    text's characters at READ_RATE a second when that is longer (the game's
    rule, docs/game.md). Only the level's end may cut it short, and a loss
    never cuts the level's first lesson: no level is lost before its first
    lesson has been read;
  - each lesson whose text begins with one of the TEXTs comes so;
  - a lesson shows without pointing only for an object that went: the
    level had its object since the lesson was set ("lesson object"), never
    for one that has not come yet;
  - the level's clock stands still only while a lesson is read: from the
    bubble's coming (it springs open, at most CLOCK_BEFORE frames before it
    is whole) to the end of its reading time, never for as long as a bubble
    happens to stay up.

Prints, game by game, how long each lesson was on the screen whole against
its reading time, and how long the clock stood still; status 1 on a fault.
"""
import math
import sys

# The game's reading time of a lesson: at least READ_FLOOR seconds, and
# READ_RATE characters a second.
READ_FLOOR = 1.5
READ_RATE = 17.0
FPS = 60
# Frames a bubble may take to spring open before it counts as whole, and
# after its reading time, in which the clock may still stand still.
CLOCK_BEFORE = 40
CLOCK_AFTER = 3


def reading_time(text):
    return max(READ_FLOOR, len(text) / READ_RATE)


class Lesson:
    def __init__(self, ident, frame):
        self.id = ident
        self.set_at = frame
        self.text = None
        self.object_at = None
        self.stretches = []  # [start, frames or None, unpointed]
        self.unpointed = False


class Game:
    def __init__(self, seed):
        self.seed = seed
        self.lessons = []
        self.current = {}
        self.stills = []  # (first still frame, frames)
        self.still_from = None
        self.over = None  # (frame, "won" or "lost")
        self.last = 0

    def line(self, frame, rest):
        self.last = max(self.last, frame)
        words = rest.split(" ")
        if rest.startswith("lesson set "):
            lesson = Lesson(words[2], frame)
            self.lessons.append(lesson)
            self.current[lesson.id] = lesson
            return
        if rest.startswith("clock still"):
            self.still_from = frame
            return
        if rest.startswith("clock runs "):
            self.stills.append((frame - int(words[2]), int(words[2])))
            self.still_from = None
            return
        if rest.startswith("level over ") and self.over is None:
            self.over = (frame, words[2])
            return
        if not rest.startswith("lesson ") or len(words) < 3 or words[2] not in self.current:
            return
        lesson = self.current[words[2]]
        if words[1] == "object" and lesson.object_at is None:
            lesson.object_at = frame
        elif words[1] == "unpointed":
            lesson.unpointed = True
        elif words[1] == "whole":
            lesson.text = rest.split(" ", 3)[3] if len(words) > 3 else ""
            lesson.stretches.append([frame, None, lesson.unpointed])
            lesson.unpointed = False
        elif words[1] == "hidden" and lesson.stretches and lesson.stretches[-1][1] is None:
            lesson.stretches[-1][1] = int(words[3])

    def end(self):
        # A stretch or a still clock still open at the end lasts to it.
        for lesson in self.lessons:
            for stretch in lesson.stretches:
                if stretch[1] is None:
                    stretch[1] = self.last + 1 - stretch[0]
        if self.still_from is not None:
            self.stills.append((self.still_from, self.last + 1 - self.still_from))


def read_games(path):
    games = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            frame, _, rest = line.rstrip("\n").partition(" ")
            if not frame.isdigit():
                continue
            if rest.startswith("seed ") or not games:
                games.append(Game(rest[len("seed "):] if rest.startswith("seed ") else "-"))
                if rest.startswith("seed "):
                    continue
            games[-1].line(int(frame), rest)
    for game in games:
        game.end()
    return games


def seconds(frames):
    return frames / FPS


def check_game(game, texts, report, faults):
    name = "seed %s" % game.seed
    ended = game.over[0] if game.over else None
    windows = []
    for n, lesson in enumerate(game.lessons):
        if not lesson.stretches:
            continue
        start, frames, unpointed = lesson.stretches[0]
        need = reading_time(lesson.text)
        windows.append((start - CLOCK_BEFORE, start + math.ceil(need * FPS) + CLOCK_AFTER))
        span = "frames %d-%d" % (start, start + frames)
        report.append("%s: '%s': whole %.2f s of %.2f s to read it (%s)%s" %
                      (name, lesson.text, seconds(frames), need, span, ", unpointed" if unpointed else ""))
        # Cut short by the level's end: a win, or a loss after the first
        # lesson was read.
        cut = ended is not None and abs(start + frames - ended) <= 1 and (game.over[1] == "won" or n > 0)
        if frames < need * FPS - 0.5 and not cut:
            why = " when the level was lost" if ended is not None and abs(start + frames - ended) <= 1 else ""
            faults.append("%s: '%s' is on the screen whole for %.2f s (%s)%s, less than the %.2f s it takes to "
                          "read it" % (name, lesson.text, seconds(frames), span, why, need))
        if unpointed and (lesson.object_at is None or lesson.object_at > start):
            faults.append("%s: '%s' shows without pointing at frame %d, but its object has not come yet" %
                          (name, lesson.text, start))
    for text in texts:
        if not any(lesson.stretches and lesson.text.startswith(text) for lesson in game.lessons):
            faults.append("%s: '%s...' is never on the screen whole (%s)" %
                          (name, text, "the level ended at frame %d" % ended if ended is not None else "it did not end"))
    for first, frames in game.stills:
        loose = [f for f in range(first, first + frames) if not any(a <= f < b for a, b in windows)]
        report.append("%s: the clock stood still %.2f s (frames %d-%d)" %
                      (name, seconds(frames), first, first + frames))
        if loose:
            faults.append("%s: the clock stood still %.2f s (frames %d-%d), %.2f s of it while no lesson was "
                          "being read" % (name, seconds(frames), first, first + frames, seconds(len(loose))))


def main():
    path = sys.argv[1]
    texts = sys.argv[4:]
    games = read_games(path)
    report = []
    faults = []
    if not games:
        faults.append("no game in %s" % path)
    for game in games:
        check_game(game, texts, report, faults)
    print("\n".join(report + faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
