#!/usr/bin/env bash
# Makes the WAVE fixtures of the sound tests. Run once by hand (needs sox);
# the files are checked in, so neither the build nor the tests need sox.
#
#   cd tests/data/sound && bash make_fixtures.sh
#
# Tones come from sox (SoX v14.4.2, no dither); the damaged variants are
# byte edits of them, made here so that every edit is on record.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

tone() { sox -D -n "$@"; }
tone -r 22050 -c 2 -b 16 tone_s16_stereo.wav synth 0.1 sine 440 sine 660 gain -6
tone -r 11025 -c 1 -b 16 tone_s16_mono.wav synth 0.1 sine 440 gain -6
tone -r 8000 -c 1 -b 8 tone_u8_mono.wav synth 0.1 sine 440 gain -6
tone -r 8000 -c 1 -b 24 tone_s24_mono.wav synth 0.05 sine 440 gain -6      # extensible, with a "fact" chunk
tone -r 8000 -c 6 -b 16 tone_six.wav synth 0.05 sine 440 sine 550 sine 660 sine 110 sine 880 sine 990 gain -6
tone -r 8000 -c 1 -b 8 three_seconds.wav synth 3 sine 440 gain -6
# What sound2wav must make of the 8-bit tone: the same samples widened to 16 bits.
sox -D tone_u8_mono.wav -b 16 expected_u8_as_s16.wav
# What a "3D" voice at the listener makes of the stereo tone: its left channel on both sides.
sox -D tone_s16_stereo.wav expected_left_on_both.wav remix 1 1

# put FILE OFFSET HEXBYTES: overwrites bytes in place.
put() {
  local file=$1 offset=$2 hex=$3
  printf "$(echo "$hex" | sed 's/../\\x&/g')" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# A "LIST" chunk of odd size (5, stored without a pad byte) between "fmt " and "data": loads.
{ head -c 36 tone_u8_mono.wav; printf 'LIST\x05\x00\x00\x00abcde'; tail -c +37 tone_u8_mono.wav; } > list_between.wav
# A "LIST" chunk directly after "WAVE": refused.
{ head -c 12 tone_u8_mono.wav; printf 'LIST\x04\x00\x00\x00INFO'; tail -c +13 tone_u8_mono.wav; } > list_first.wav
# Format faults (offsets: channels 22, block alignment 32, bits 34).
cp tone_u8_mono.wav zero_channels.wav && put zero_channels.wav 22 0000
cp tone_u8_mono.wav zero_block_align.wav && put zero_block_align.wav 32 0000
cp tone_s16_mono.wav five_byte_samples.wav && put five_byte_samples.wav 32 0500    # 5 bytes per sample
cp tone_u8_mono.wav zero_bits.wav && put zero_bits.wav 34 0000
cp tone_s16_mono.wav forty_bits.wav && put forty_bits.wav 34 2800
cp tone_u8_mono.wav short_format.wav && put short_format.wav 16 0e000000           # format chunk of 14 bytes
# Only the format: no "data" chunk.
head -c 36 tone_u8_mono.wav > no_data.wav
# Short data: 16-bit stereo cut 7 bytes into its data (one whole frame and a part).
head -c $((44 + 7)) tone_s16_stereo.wav > short_data.wav
# Lying sizes: data chunks that claim far more than the file holds.
cp tone_s16_stereo.wav lying_size_16.wav && put lying_size_16.wav 40 f0ffffff
cp tone_u8_mono.wav lying_size_8.wav && put lying_size_8.wav 40 f0ffff7f
