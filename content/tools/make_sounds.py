#!/usr/bin/env python3
"""Makes the demo sounds in content/data from nothing but numbers.

    python3 content/tools/make_sounds.py            # effects, game theme, main theme WAVE
    lame --quiet -m m -b 48 --resample 22.05 main_theme.wav content/data/music/main_theme.mp3

Writes:
- data/sounds/<name>.wav: the game's eleven effects, synthesised, 22050 Hz,
  16-bit mono, and data/sounds/sounds.xml naming them;
- data/music/game_theme.xm: a four-channel module (samples synthesised here,
  patterns written note by note);
- main_theme.wav (into the folder given by --theme-wav, default the current
  one): the main theme, encoded with the lame command above into
  data/music/main_theme.mp3 whenever it changes. The build never runs lame:
  the .mp3 is kept.

Everything is deterministic (its own random generator), so running the
script again writes the same bytes.
"""
import argparse
import math
import os
import struct

RATE = 22050
# The highest peak an effect may reach (about -7.5 dB of full scale).
EFFECT_PEAK = 0.42
# How loud every effect is: the root mean square of its loudest 50 ms, in dB
# of full scale. Effects are made as loud as each other by this measure, not
# by their peaks: a dense buzz peaking where a light chime peaks sounds far
# louder. An effect whose peak would pass EFFECT_PEAK stays a little softer.
EFFECT_LOUDNESS_DB = -15.0
# Effects set apart from that level, in dB: the refused tap is a soft "no",
# under the pop of a group taken.
EFFECT_LOUDNESS_OFFSET_DB = {"RemoveFailed": -3.0}


class Random:
    """The engine's generator: s = s * 214013 + 2531011, 15 bits out."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF

    def unit(self):
        return self.next() / 16383.5 - 1.0


def write_wave(path, samples, rate=RATE):
    data = b"".join(struct.pack("<h", max(-32768, min(32767, int(round(v * 32767))))) for v in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def envelope(t, attack, decay_time, length):
    """A quick attack, then an exponential decay, faded to 0 at the end."""
    a = min(1.0, t / attack) if attack > 0 else 1.0
    tail = min(1.0, (length - t) / 0.01) if length - t < 0.01 else 1.0
    return a * math.exp(-t / decay_time) * max(0.0, tail)


def tone(length, frequency, attack=0.005, decay=0.2, shape="sine", level=0.6):
    """frequency: a number or a function of time."""
    out, phase = [], 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        f = frequency(t) if callable(frequency) else frequency
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "square":
            v = 0.6 * (1.0 if math.sin(phase) >= 0 else -1.0) + 0.4 * math.sin(phase)
        else:  # soft triangle
            v = 2.0 / math.pi * math.asin(math.sin(phase))
        out.append(level * v * envelope(t, attack, decay, length))
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def delay(samples, seconds):
    return [0.0] * int(seconds * RATE) + samples


def noise(length, level, decay, seed, smooth=0.0):
    r, out, last = Random(seed), [], 0.0
    for i in range(int(length * RATE)):
        last = smooth * last + (1 - smooth) * r.unit()
        out.append(level * last * envelope(i / RATE, 0.002, decay, length))
    return out


def note_hz(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12.0)


def effects():
    c6, e6, g6 = note_hz(15), note_hz(19), note_hz(22)
    return {
        "MonsterCollected": ("monster_collected", mix(
            tone(0.12, c6, decay=0.05, shape="square", level=0.35),
            delay(tone(0.12, e6, decay=0.05, shape="square", level=0.35), 0.07),
            delay(tone(0.2, g6, decay=0.08, shape="square", level=0.35), 0.14))),
        "MonsterEvolved": ("monster_evolved", tone(
            0.5, lambda t: 300 + 900 * t + 25 * math.sin(2 * math.pi * 14 * t), decay=0.3, shape="triangle")),
        "PowerUp": ("power_up", mix(
            tone(0.45, lambda t: 400 * 2 ** (t * 4), decay=0.3, shape="square", level=0.3),
            tone(0.45, lambda t: 600 * 2 ** (t * 4), decay=0.3, level=0.25))),
        "BubblePop": ("bubble_pop", tone(0.12, lambda t: 1400 * math.exp(-t * 30) + 300, attack=0.001, decay=0.04,
                                          level=0.8)),
        "IceMeltdown": ("ice_meltdown", mix(
            noise(0.6, 0.25, 0.25, 7, smooth=0.2),
            tone(0.6, lambda t: 2400 - 1800 * t, decay=0.3, shape="triangle", level=0.3))),
        "GroupRemoved": ("group_removed", mix(
            tone(0.25, note_hz(3), decay=0.08, shape="triangle", level=0.5),
            tone(0.25, note_hz(10), decay=0.06, level=0.3))),
        "LevelComplete": ("level_complete", mix(*[
            delay(tone(0.5 if i == 3 else 0.2, note_hz(s), decay=0.25, shape="square", level=0.3), i * 0.16)
            for i, s in enumerate([3, 7, 10, 15])])),
        "LevelLost": ("level_lost", mix(*[
            delay(tone(0.6 if i == 3 else 0.25, note_hz(s), decay=0.3, shape="triangle", level=0.45), i * 0.2)
            for i, s in enumerate([3, 2, 0, -4])])),
        "LightningStrike": ("lightning_strike", mix(
            noise(0.6, 0.7, 0.12, 11),
            noise(0.6, 0.4, 0.3, 13, smooth=0.9),
            tone(0.6, lambda t: 90 - 40 * t, attack=0.001, decay=0.25, level=0.4))),
        "RemoveFailed": ("remove_failed", mix(
            tone(0.12, note_hz(-21), decay=0.2, shape="square", level=0.3),
            delay(tone(0.16, note_hz(-22), decay=0.2, shape="square", level=0.3), 0.14))),
        "MonsterDied": ("monster_died", tone(
            0.5, lambda t: 700 * math.exp(-t * 2.5) + 18 * math.sin(2 * math.pi * 9 * t), decay=0.35,
            shape="triangle", level=0.55)),
    }


def loudness_db(samples, window=0.05):
    """The root mean square of the loudest stretch of `window` seconds (in
    steps of half a window), in dB of full scale."""
    n = max(1, int(window * RATE))
    loudest = 0.0
    for start in range(0, max(1, len(samples) - n + 1), max(1, n // 2)):
        part = samples[start:start + n]
        loudest = max(loudest, math.sqrt(sum(v * v for v in part) / len(part)))
    return 20 * math.log10(loudest) if loudest > 0 else -math.inf


def levelled(name, samples):
    """The effect scaled to its loudness, its peak no higher than EFFECT_PEAK."""
    target = EFFECT_LOUDNESS_DB + EFFECT_LOUDNESS_OFFSET_DB.get(name, 0.0)
    gain = 10 ** ((target - loudness_db(samples)) / 20)
    peak = max(abs(v) for v in samples)
    gain = min(gain, EFFECT_PEAK / peak)
    return [v * gain for v in samples]


def write_sound_list(folder, names):
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             "<!-- The game's sound effects: the name the game plays, the file without extension. -->",
             "<Sounds>"]
    for name, stem in names:
        overlap = ' AllowOverlap="false"' if name in ("LevelComplete", "LevelLost") else ""
        lines.append('  <Sound Name="%s" Path="data/sounds/%s"%s/>' % (name, stem, overlap))
    lines.append("</Sounds>")
    with open(os.path.join(folder, "sounds.xml"), "w") as f:
        f.write("\n".join(lines) + "\n")


# The main theme: thirty-two bars at 112 BPM, 68.6 s, in four sections of
# eight bars, so that a player who stays on the menus hears a tune that goes
# somewhere before it comes round again:
#   A   the tune over C Am F G, twice; pads, a bass on the beat;
#   B   a new tune over F G Em Am Dm G C G, the bass in eighths with its
#       fifth, a soft arpeggio under the lead;
#   A'  the tune again with a new second half, arpeggio without pads;
#   C   a calm close over Am Em F C Dm Am F G, long notes, the bass in halves,
#       and a last bar that leads back to A.
# It loops cleanly: it is exactly its 128 beats, every note ends by the last
# beat's end, and the music player queues the next pass so that the first
# bar follows the last without a pause.
MAIN_THEME_BPM = 112
# Chords as semitones from C, one per bar.
MAIN_THEME_SECTIONS = [
    # (chords, melody: (pitch from C5 or None, beats), lead shape, lead level, bass, pads, arpeggio)
    ([[0, 4, 7], [-3, 0, 4], [-7, -3, 0], [-5, -1, 2]] * 2,
     [(7, 1), (9, 0.5), (7, 0.5), (4, 1), (0, 1), (2, 1), (4, 1), (0, 2),
      (5, 1), (4, 0.5), (2, 0.5), (0, 1), (4, 1), (2, 1.5), (0, 0.5), (-1, 2),
      (7, 1), (9, 0.5), (11, 0.5), (12, 1), (7, 1), (9, 1), (7, 1), (4, 2),
      (5, 1), (7, 0.5), (5, 0.5), (4, 1), (2, 1), (0, 3), (None, 1)],
     "square", 0.16, "quarters", 0.07, 0.0),
    ([[-7, -3, 0], [-5, -1, 2], [-8, -5, -1], [-3, 0, 4], [-10, -7, -3], [-5, -1, 2], [0, 4, 7], [-5, -1, 2]],
     [(9, 1.5), (7, 0.5), (5, 1), (9, 1), (11, 1.5), (9, 0.5), (7, 2),
      (7, 1), (11, 1), (12, 1), (11, 1), (9, 3), (None, 1),
      (14, 1), (12, 0.5), (9, 0.5), (5, 2), (7, 1), (11, 1), (14, 2),
      (12, 1.5), (11, 0.5), (7, 1), (4, 1), (2, 2), (-1, 1), (2, 1)],
     "triangle", 0.24, "eighths", 0.06, 0.05),
    ([[0, 4, 7], [-3, 0, 4], [-7, -3, 0], [-5, -1, 2]] * 2,
     [(7, 1), (9, 0.5), (7, 0.5), (4, 1), (0, 1), (2, 1), (4, 1), (0, 2),
      (5, 1), (4, 0.5), (2, 0.5), (0, 1), (4, 1), (2, 1.5), (0, 0.5), (-1, 2),
      (12, 1), (11, 0.5), (9, 0.5), (7, 1), (4, 1), (9, 1), (7, 0.5), (4, 0.5), (0, 2),
      (5, 0.5), (7, 0.5), (9, 1), (12, 1), (9, 1), (7, 1.5), (5, 0.5), (2, 1), (-1, 1)],
     "square", 0.15, "quarters", 0.0, 0.07),
    ([[-3, 0, 4], [-8, -5, -1], [-7, -3, 0], [0, 4, 7], [-10, -7, -3], [-3, 0, 4], [-7, -3, 0], [-5, -1, 2]],
     [(4, 2), (0, 2), (-1, 2), (4, 2), (9, 2), (5, 2), (7, 4),
      (5, 2), (2, 2), (4, 2), (0, 2), (0, 1), (2, 1), (5, 2), (2, 2), (-1, 1), (None, 1)],
     "sine", 0.26, "halves", 0.08, 0.0),
]
# How loud the music is: the root mean square of a whole pass, in dB of full
# scale, about 10 dB under the effects (EFFECT_LOUDNESS_DB), so that a tap's
# sound stands clearly over the tune.
MUSIC_LOUDNESS_DB = -25.0


def main_theme():
    beat = 60.0 / MAIN_THEME_BPM
    bars = sum(len(chords) for chords, *_ in MAIN_THEME_SECTIONS)
    length = 4 * bars * beat
    out = [0.0] * int(length * RATE)

    def add(samples, at):
        start = int(at * RATE)
        for i, v in enumerate(samples):
            if start + i < len(out):
                out[start + i] += v

    bar = 0
    for chords, melody, shape, lead, bass, pads, arpeggio in MAIN_THEME_SECTIONS:
        first = bar
        for chord in chords:
            at = bar * 4 * beat
            if pads:
                for n in chord:
                    add(tone(4 * beat, note_hz(n - 9), attack=0.05, decay=2.0, shape="triangle", level=pads), at)
            root, fifth = note_hz(chord[0] - 33), note_hz(chord[0] - 26)
            if bass == "quarters":
                for b in range(4):
                    add(tone(beat * 0.9, root if b % 2 == 0 or not arpeggio else fifth, attack=0.01, decay=0.5,
                             level=0.3), at + b * beat)
            elif bass == "eighths":
                for e in range(8):
                    add(tone(beat * 0.45, root if e % 4 != 2 else fifth, attack=0.01, decay=0.25, level=0.26),
                        at + e * beat / 2)
            else:  # halves
                for h in range(2):
                    add(tone(beat * 1.9, root if h == 0 else fifth, attack=0.02, decay=1.0, level=0.3),
                        at + h * 2 * beat)
            if arpeggio:
                # The chord's notes up and down an octave over the pads' range,
                # in eighths.
                notes = [chord[0], chord[1], chord[2], chord[0] + 12]
                for e, n in enumerate(notes + notes[::-1]):
                    add(tone(beat * 0.45, note_hz(n + 3), attack=0.005, decay=0.3, level=arpeggio),
                        at + e * beat / 2)
            bar += 1
        t = first * 4 * beat
        for pitch, beats in melody:
            if pitch is not None:
                add(tone(beats * beat * 0.95, note_hz(pitch + 3), attack=0.01, decay=0.6, shape=shape, level=lead), t)
            t += beats * beat
        assert abs(t - bar * 4 * beat) < 1e-9, "a section's tune fills its bars"
    rms = math.sqrt(sum(v * v for v in out) / len(out))
    gain = 10 ** (MUSIC_LOUDNESS_DB / 20) / rms
    assert max(abs(v) for v in out) * gain < 0.9, "the theme's peaks stay under full scale"
    return [v * gain for v in out]


# ---- The game theme as an XM module ------------------------------------

def xm_text(text, size):
    return text.encode("ascii")[:size].ljust(size, b"\0")


def xm_sample(values, sixteen, loop_type=0, loop_start=0, loop_length=0, volume=64, panning=128, relative=0,
              name=""):
    width = 2 if sixteen else 1
    deltas, previous = bytearray(), 0
    for v in values:
        d = v - previous
        previous = v
        deltas += struct.pack("<h", (d + 32768) % 65536 - 32768) if sixteen else struct.pack("<b", (d + 128) % 256 - 128)
    header = struct.pack("<IIIBbBBbB", len(values) * width, loop_start * width, loop_length * width, volume, 0,
                         loop_type | (0x10 if sixteen else 0), panning, relative, 0) + xm_text(name, 22)
    return header, bytes(deltas)


def xm_instrument(name, sample, volume_points=None, sustain=0, fadeout=0):
    header, data = sample
    points = volume_points or []
    flags = (1 | 2) if points else 0
    env = b"".join(struct.pack("<HH", x, y) for x, y in points) + b"\0" * (4 * (12 - len(points)))
    body = struct.pack("<I", 40) + bytes(96) + env + bytes(48) + struct.pack(
        "<BBBBBBBBBBBBBBH", len(points), 0, sustain, 0, 0, 0, 0, 0, flags, 0, 0, 0, 0, 0, fadeout) + bytes(22)
    return struct.pack("<I", 263) + xm_text(name, 22) + b"\0" + struct.pack("<H", 1) + body + header + data


def xm_pattern(rows, channels, cells):
    grid = {}
    for row, channel, note, instrument, volume, effect, parameter in cells:
        grid[(row, channel)] = (note, instrument, volume, effect, parameter)
    data = bytearray()
    for row in range(rows):
        for channel in range(channels):
            fields = grid.get((row, channel), (0, 0, 0, 0, 0))
            mask = 0x80
            for bit, value in enumerate(fields):
                if value:
                    mask |= 1 << bit
            data.append(mask)
            data += bytes(v for v in fields if v)
    return struct.pack("<IBHH", 9, 0, rows, len(data)) + bytes(data)


# The game theme's samples at their full volumes sound at -15.2 dBFS over a
# pass; their volumes are scaled down to MUSIC_LOUDNESS_DB.
GAME_THEME_FULL_DB = -15.2


def game_theme():
    r = Random(2024)

    def volume(full):
        return int(round(full * 10 ** ((MUSIC_LOUDNESS_DB - GAME_THEME_FULL_DB) / 20)))

    lead = [int(12000 * (math.sin(2 * math.pi * i / 64) + 0.3 * math.sin(6 * math.pi * i / 64))) for i in range(64)]
    bass = [90 if (i % 32) < 16 else -90 for i in range(32)]
    snare = [int(110 * r.unit() * math.exp(-i / 900.0)) for i in range(4000)]
    kick = []
    phase = 0.0
    for i in range(3000):
        phase += 2 * math.pi * (150 * math.exp(-i / 500.0) + 45) / 8363
        kick.append(int(120 * math.sin(phase) * math.exp(-i / 1200.0)))
    pluck = [int(9000 * (2.0 / math.pi) * math.asin(math.sin(2 * math.pi * i / 32))) for i in range(32)]
    instruments = [
        xm_instrument("lead", xm_sample(lead, True, 1, 0, 64, volume=volume(60), panning=150, relative=-12),
                      [(0, 0), (2, 64), (12, 40), (40, 32)], sustain=3, fadeout=600),
        xm_instrument("bass", xm_sample(bass, False, 1, 0, 32, volume=volume(56), panning=110, relative=-12)),
        xm_instrument("snare", xm_sample(snare, False, volume=volume(50), panning=128, relative=0)),
        xm_instrument("kick", xm_sample(kick, False, volume=volume(64), panning=128, relative=0)),
        xm_instrument("pluck", xm_sample(pluck, True, 1, 0, 32, volume=volume(42), panning=90, relative=0),
                      [(0, 64), (8, 20), (24, 0)], sustain=0, fadeout=0),
    ]
    c4 = 49
    chords = [0, -3, 5, 7]                      # C, A, F, G roots, semitones from C
    melody_a = [0, 4, 7, 4, 9, 7, 4, 2]
    melody_b = [12, 11, 9, 7, 9, 7, 4, 7]
    patterns = []
    for p in range(4):
        cells = []
        root = chords[p]
        for row in range(0, 32, 4):
            cells.append((row, 2, c4 - 12, 4, 0, 0, 0) if row % 8 == 0 else (row, 2, c4 + 5, 3, 0, 0, 0))
        for row in range(0, 32, 2):
            note = c4 - 24 + root + (12 if row % 4 == 2 else 0)
            cells.append((row, 1, note, 2, 0, 0, 0))
        melody = melody_a if p % 2 == 0 else melody_b
        for i, step in enumerate(melody):
            effect, parameter = (4, 0x24) if i % 4 == 3 else (0, 0)
            cells.append((i * 4, 0, c4 + root + step, 1, 0, effect, parameter))
        cells.append((30, 0, 97, 0, 0, 0, 0))
        for row in range(0, 32, 8):
            cells.append((row + 2, 3, c4 + 12 + root, 5, 0, 0, 0x37))   # arpeggio over the chord
        if p == 3:
            # The song never ends: its last row jumps back to the first order
            # entry, so the player goes on without a break where a song end
            # and a rewind would leave the stream silent for a moment.
            cells.append((31, 3, 0, 0, 0, 0x0B, 0x00))
        patterns.append(xm_pattern(32, 4, cells))
    orders = [0, 1, 2, 3]
    header = (b"Extended Module: " + xm_text("TibboLumo game theme", 20) + b"\x1a" + xm_text("make_sounds.py", 20)
              + struct.pack("<HIHHHHHHHH", 0x0104, 276, len(orders), 0, 4, len(patterns), len(instruments), 1, 6,
                            125) + bytes(orders).ljust(256, b"\0"))
    return header + b"".join(patterns) + b"".join(instruments)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--data", default=os.path.join(here, "..", "data"), help="the content data folder")
    parser.add_argument("--theme-wav", default="main_theme.wav", help="where the main theme WAVE goes")
    args = parser.parse_args()
    sounds = os.path.join(args.data, "sounds")
    music = os.path.join(args.data, "music")
    os.makedirs(sounds, exist_ok=True)
    os.makedirs(music, exist_ok=True)
    names = []
    for name, (stem, samples) in effects().items():
        # Every effect as loud as the others (the refused tap a little
        # softer), about 10 dB over the music.
        write_wave(os.path.join(sounds, stem + ".wav"), levelled(name, samples))
        names.append((name, stem))
    write_sound_list(sounds, names)
    with open(os.path.join(music, "game_theme.xm"), "wb") as f:
        f.write(game_theme())
    write_wave(args.theme_wav, main_theme())


if __name__ == "__main__":
    main()
