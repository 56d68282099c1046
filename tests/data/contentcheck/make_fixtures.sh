#!/usr/bin/env bash
# Makes the sound files of the content check's correct edits, once: sounds a
# content author may put in place of the demo's, which the check must take
# (tools/contentcheck/played_planted.cmake). The files are checked in and this
# script only records how they were made. Needs sox and lame (3.100): `bash
# scripts/deps.sh fixtures`.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source="$here/../../../content/data/sounds/group_removed.wav"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The group's pop saved again at 44.1 kHz in stereo, as 32-bit floating
# point, and as 8-bit samples.
sox -q "$source" -r 44100 -c 2 -b 16 "$here/edit_44k_stereo.wav"
sox -q "$source" -e floating-point -b 32 "$here/edit_float.wav"
sox -q "$source" -e unsigned-integer -b 8 "$here/edit_u8.wav"
# And at 48 kHz in 24 bits, and at 8 kHz (telephone sound, the lowest rate
# sound is saved at).
sox -q "$source" -r 48000 -b 24 "$here/edit_48k_24bit.wav"
sox -q "$source" -r 8000 "$here/edit_8k.wav"

# A theme of a few seconds as a VBR MP3 with an ID3 tag and the encoder's
# info frame, as an author's encoder writes one.
sox -q -n -r 44100 -c 2 "$tmp/theme.wav" synth 3 sine 220 sine 330 synth 3 sine amod 2 60 gain -12 fade 0.05 3 0.3
lame --quiet -V 4 --tt "Theme" --ta "TibboLumo" --add-id3v2 "$tmp/theme.wav" "$here/edit_vbr_id3.mp3"
# The theme at 32 kbit/s (lame takes MPEG-2 at 16 kHz for it), and a theme
# that opens with two and a half seconds of a soft low tone (-40 dB) before
# it, as a quiet intro.
lame --quiet -b 32 "$tmp/theme.wav" "$here/edit_32k.mp3"
sox -q -n -r 44100 -c 2 "$tmp/intro.wav" synth 2.5 sine 110 gain -40
sox -q "$tmp/intro.wav" "$tmp/theme.wav" "$tmp/quiet_intro.wav"
lame --quiet -V 4 "$tmp/quiet_intro.wav" "$here/edit_quiet_intro.mp3"
