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

# A theme of a few seconds as a VBR MP3 with an ID3 tag and the encoder's
# info frame, as an author's encoder writes one.
sox -q -n -r 44100 -c 2 "$tmp/theme.wav" synth 3 sine 220 sine 330 synth 3 sine amod 2 60 gain -12 fade 0.05 3 0.3
lame --quiet -V 4 --tt "Theme" --ta "TibboLumo" --add-id3v2 "$tmp/theme.wav" "$here/edit_vbr_id3.mp3"
