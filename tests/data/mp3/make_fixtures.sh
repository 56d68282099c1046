#!/usr/bin/env bash
# Makes the Layer III fixtures of the decoder tests, once; the .mp3 files are
# checked in and this script only records how they were made. Needs sox, lame
# (3.100) and python3 (for the byte edits). `lame -t` writes no tag frame, so
# every decoder sees the same audio frames. Sizes are kept small: 1-2 s each
# at low bitrates.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# A source with tones, a sweep and some noise; the two channels share most of
# it but not all, so that stereo coding has something to do.
music() {  # rate channels seconds out
    local rate=$1 channels=$2 seconds=$3 out=$4
    sox -q -n -r "$rate" -c 1 "$tmp/l.wav" synth "$seconds" sine 220 sine 330 sine 1250 \
        synth "$seconds" sine amod 3 70 pinknoise amod 0.5 20 gain -14
    if [ "$channels" = 1 ]; then
        cp "$tmp/l.wav" "$out"
    else
        sox -q -n -r "$rate" -c 1 "$tmp/r.wav" synth "$seconds" sine 300-3000 sine 440 \
            synth "$seconds" brownnoise amod 5 40 gain -12
        # Mostly shared content, so mid/side coding pays.
        sox -q -M "$tmp/l.wav" "$tmp/r.wav" "$out" remix 1v0.7,2v0.3 1v0.3,2v0.7
    fi
}

# Sharp noise bursts after silence: the encoder switches to short blocks.
transients() {  # rate channels out
    local rate=$1 channels=$2 out=$3 parts=()
    for i in 1 2 3 4 5 6; do
        sox -q -n -r "$rate" -c "$channels" "$tmp/silence$i.wav" trim 0 0.2$i
        sox -q -n -r "$rate" -c "$channels" "$tmp/burst$i.wav" synth 0.03 whitenoise fade 0 0.03 0.02 gain -3
        parts+=("$tmp/silence$i.wav" "$tmp/burst$i.wav")
    done
    sox -q "${parts[@]}" "$out"
}

music 44100 2 1.5 "$tmp/m44s.wav"
music 48000 1 1.5 "$tmp/m48m.wav"
music 32000 2 1.5 "$tmp/m32s.wav"
music 22050 1 2 "$tmp/m22m.wav"
music 24000 2 2 "$tmp/m24s.wav"
music 16000 2 2 "$tmp/m16s.wav"
transients 44100 2 "$tmp/t44s.wav"
transients 22050 1 "$tmp/t22m.wav"

lame --quiet -t --resample 44.1 -m j -b 64 "$tmp/m44s.wav" m1_44100_joint.mp3
lame --quiet -t --resample 44.1 -m s -b 64 "$tmp/m44s.wav" m1_44100_stereo.mp3
lame --quiet -t --resample 44.1 -m d -b 64 "$tmp/m44s.wav" m1_44100_dual.mp3
lame --quiet -t --resample 44.1 -m j -b 64 -p "$tmp/m44s.wav" m1_44100_crc.mp3
lame --quiet -t --resample 44.1 -V 2 "$tmp/m44s.wav" m1_44100_vbr.mp3
lame --quiet -t --resample 48 -m m -b 32 "$tmp/m48m.wav" m1_48000_mono.mp3
lame --quiet -t --resample 32 -m j -b 48 "$tmp/m32s.wav" m1_32000_joint.mp3
lame --quiet -t --resample 22.05 -m m -b 24 "$tmp/m22m.wav" m2_22050_mono.mp3
lame --quiet -t --resample 24 -m j -b 32 "$tmp/m24s.wav" m2_24000_joint.mp3
lame --quiet -t --resample 16 -m s -b 24 "$tmp/m16s.wav" m2_16000_stereo.mp3
lame --quiet -t --resample 44.1 -m j -b 64 "$tmp/t44s.wav" m1_44100_transients.mp3
lame --quiet -t --resample 22.05 -m m -b 32 "$tmp/t22m.wav" m2_22050_transients.mp3

# Byte-edited variants of m1_44100_joint.mp3, cut at frame boundaries.
python3 - <<'PY'
import random

RATES = {(1, 0): 44100, (1, 1): 48000, (1, 2): 32000, (0, 0): 22050, (0, 1): 24000, (0, 2): 16000}
BITRATES = {1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
            0: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}

def frames(data):
    """Splits a clean Layer III stream into its frames."""
    out, pos = [], 0
    while pos + 4 <= len(data):
        h = int.from_bytes(data[pos:pos + 4], 'big')
        assert h >> 21 == 0x7FF, pos
        version = (h >> 19) & 1
        size = BITRATES[version][(h >> 12) & 15] * 1000 * 144 // RATES[(version, (h >> 10) & 3)]
        if not version:
            size //= 2
        size += (h >> 9) & 1
        out.append(data[pos:pos + size])
        pos += size
    return out

def garbage(rng, n):
    # Never 0xFF followed by a byte with the high nibble set: no false sync.
    out = bytearray()
    while len(out) < n:
        b = rng.randrange(256)
        if out and out[-1] == 0xFF and b >= 0xF0:
            continue
        out.append(b)
    if out[-1] == 0xFF:
        out[-1] = 0x00
    return bytes(out)

rng = random.Random(27)
clean = open('m1_44100_joint.mp3', 'rb').read()
f = frames(clean)
other = frames(open('m1_48000_mono.mp3', 'rb').read())

# Garbage between frames (and 0xFF bytes that almost sync).
out = bytearray()
for i, frame in enumerate(f):
    if i in (3, 10, 11, 25, 40):
        out += garbage(rng, 1 + 97 * i % 211) + b'\xff\xe0\xff'
    out += frame
open('edit_garbage.mp3', 'wb').write(out)

# The last frame cut short.
open('edit_truncated.mp3', 'wb').write(b''.join(f[:-1]) + f[-1][:len(f[-1]) // 2])

# A frame at another sampling rate (48 kHz, single channel) mid-stream.
open('edit_rate_change.mp3', 'wb').write(b''.join(f[:20]) + other[20] + b''.join(f[20:]))

# A Layer II frame header (128 kbit/s, 44.1 kHz, stereo) with a body of its
# own length mid-stream.
layer2 = bytes([0xFF, 0xFD, 0x80, 0x00]) + garbage(rng, 417 - 4)
open('edit_layer2.mp3', 'wb').write(b''.join(f[:15]) + layer2 + b''.join(f[15:]))
PY
ls -l ./*.mp3
