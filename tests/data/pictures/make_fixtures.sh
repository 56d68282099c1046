#!/usr/bin/env bash
# Remakes the picture fixtures of this folder and their expected pixels.
# Needs ImageMagick, netpbm and the libjpeg-turbo tools (not needed by the
# tests, which read the checked-in results). Each NAME.EXT picture has
# NAME.rgba beside it: its pixels as decoded by those tools, top row first,
# red, green, blue, alpha (255 for pictures without alpha).
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
C=/usr/bin/convert

python3 - <<'PY'
import random
W, H = 17, 9
def pam(name, depth, tupl, fn, w=W, h=H):
    data = bytearray()
    for y in range(h):
        for x in range(w):
            data += bytes(fn(x, y))
    open(name, 'wb').write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n'
                           % (w, h, depth, tupl) + bytes(data))
def colour(x, y):
    v = [(x * 15 + y * 7) % 256, (y * 28 + x * 3) % 256, (x * y * 11 + 40) % 256]
    return [c if not 250 < c < 255 else 240 for c in v]  # GIF reads 251..254 as 255
alpha = lambda x, y: [0, 64, 126, 127, 200, 255][(x + y) % 6]
pam('src_rgb.pam', 3, b'RGB', colour)
pam('src_rgba.pam', 4, b'RGB_ALPHA', lambda x, y: colour(x, y) + [alpha(x, y)])
pam('g1.pam', 1, b'GRAYSCALE', lambda x, y: [255 * ((x + y) % 2)])
pam('g2.pam', 1, b'GRAYSCALE', lambda x, y: [85 * ((x + 2 * y) % 4)])
pam('g4.pam', 1, b'GRAYSCALE', lambda x, y: [17 * ((x + 3 * y) % 16)])
pam('g8.pam', 1, b'GRAYSCALE', lambda x, y: [(x * 16 + y * 5) % 256])
pam('ga8.pam', 2, b'GRAYSCALE_ALPHA', lambda x, y: [(x * 16 + y * 5) % 256, alpha(x, y)])
cols2 = [(200, 30, 40), (10, 220, 90)]
cols4 = cols2 + [(0, 0, 0), (255, 255, 255)]
cols16 = [(i * 16, 255 - i * 15, (i * 37) % 256) for i in range(16)]
pam('p1.pam', 3, b'RGB', lambda x, y: cols2[(x * y + x) % 2])
pam('p2.pam', 3, b'RGB', lambda x, y: cols4[(x + y * 3) % 4])
pam('p4.pam', 3, b'RGB', lambda x, y: cols16[(x + y * 5) % 16])
# A larger noisy picture whose GIF codes reach 12 bits and fill the table.
random.seed(7)
pal = [(random.randrange(251), random.randrange(251), random.randrange(251)) for _ in range(256)]
pam('noise.pam', 3, b'RGB', lambda x, y: pal[(x // 7 + y // 5) % 256] if (x + y) % 3 == 0
    else pal[random.randrange(256)], 97, 61)
PY

expect() { $C "$1" -depth 8 rgba:"${1%.*}.rgba"; }

# BMP: 24 bits (54-byte header), 32 bits with alpha (ImageMagick's BITMAPV5 header).
$C src_rgb.pam BMP3:bmp24.bmp; expect bmp24.bmp
$C src_rgba.pam bmp32.bmp; expect bmp32.bmp

# PPM: plain, with comments, with maximum value 100 (expected: netpbm's scaling to 255).
pamtopnm src_rgb.pam > ppm_plain.ppm; expect ppm_plain.ppm
python3 - <<'PY'
d = open('ppm_plain.ppm', 'rb').read()
assert d.startswith(b'P6\n17 9\n255\n')
open('ppm_comments.ppm', 'wb').write(b'P6\n# a comment\n17 9\n# another one\n255\n' + d[len(b'P6\n17 9\n255\n'):])
PY
expect ppm_comments.ppm
pamdepth 100 ppm_plain.ppm > ppm_max100.ppm
pamdepth 255 ppm_max100.ppm | pamtopam | $C pam:- -depth 8 rgba:ppm_max100.rgba

# GIF: 89a and 87a with a global table, interlaced, a 2-bit table, a local
# table only, a decoy global table with a local one, and the noisy picture.
$C src_rgb.pam gif89.gif; expect gif89.gif
$C src_rgb.pam GIF87:gif87.gif; expect gif87.gif
$C src_rgb.pam -interlace GIF gif_interlaced.gif; expect gif_interlaced.gif
$C -size 5x3 xc:red -fill blue -draw "point 1,1" -fill "rgb(0,128,10)" -draw "point 4,2" \
   -fill white -draw "point 0,2" gif_small.gif; expect gif_small.gif
$C noise.pam +dither -colors 256 gif_noise.gif; expect gif_noise.gif
python3 - <<'PY'
d = bytearray(open('gif89.gif', 'rb').read())
p = d[10]; n = 2 ** ((p & 7) + 1); table = d[13:13 + 3 * n]
pos = 13 + 3 * n
while d[pos] != 0x2c:
    pos += 2
    while d[pos]:
        pos += d[pos] + 1
    pos += 1
ext, desc, rest = d[13 + 3 * n:pos], bytearray(d[pos:pos + 10]), d[pos + 10:]
desc[9] = 0x80 | (p & 7)
head = bytearray(d[:13]); head[10] = p & 0x7f
open('gif_local.gif', 'wb').write(bytes(head + ext + desc + table + rest))
decoy = bytes(255 - v for v in table)
open('gif_global_local.gif', 'wb').write(bytes(d[:13] + decoy + ext + desc + table + rest))
PY
expect gif_local.gif; expect gif_global_local.gif

# PNG: every colour type and bit depth, transparency chunks, interlacing.
png() { local src="$1" name="$2"; shift 2; $C "$src" -strip "$@" "$name.png"; expect "$name.png"; }
png g1.pam png_grey1 -define png:color-type=0 -define png:bit-depth=1
png g2.pam png_grey2 -define png:color-type=0 -define png:bit-depth=2
png g4.pam png_grey4 -define png:color-type=0 -define png:bit-depth=4
png g8.pam png_grey8 -define png:color-type=0 -define png:bit-depth=8
png g8.pam png_grey16 -depth 16 -define png:color-type=0 -define png:bit-depth=16
png src_rgb.pam png_rgb8 -define png:color-type=2 -define png:bit-depth=8
png src_rgb.pam png_rgb16 -depth 16 -define png:color-type=2 -define png:bit-depth=16
png p2.pam png_pal2 -define png:color-type=3 -define png:bit-depth=2
png src_rgb.pam png_pal8 -define png:color-type=3 -define png:bit-depth=8
png ga8.pam png_greya8 -define png:color-type=4 -define png:bit-depth=8
png ga8.pam png_greya16 -depth 16 -define png:color-type=4 -define png:bit-depth=16
png src_rgba.pam png_rgba8 -define png:color-type=6 -define png:bit-depth=8
png src_rgba.pam png_rgba16 -depth 16 -define png:color-type=6 -define png:bit-depth=16
png src_rgba.pam png_interlaced -interlace PNG -define png:color-type=6 -define png:bit-depth=8
pamtopnm p1.pam | pnmtopng > png_pal1.png; expect png_pal1.png
pamtopnm p4.pam | pnmtopng > png_pal4.png; expect png_pal4.png
pamtopnm p4.pam | pnmtopng -transparent '=rgb:00/ff/00' > png_pal_trns.png; expect png_pal_trns.png
pamtopnm g8.pam | pnmtopng -transparent '=rgb:50/50/50' > png_grey_trns.png; expect png_grey_trns.png
pamtopnm src_rgb.pam | pnmtopng -force -transparent '=rgb:00/00/28' > png_rgb_trns.png; expect png_rgb_trns.png

# JPEG: baseline, progressive, grey; expected pixels from djpeg.
pamtopnm src_rgb.pam > jpeg_source.pnm
cjpeg -quality 85 jpeg_source.pnm > jpeg_baseline.jpg
cjpeg -quality 85 -progressive jpeg_source.pnm > jpeg_progressive.jpg
cjpeg -quality 85 -grayscale jpeg_source.pnm > jpeg_grey.jpg
$C jpeg_source.pnm -colorspace CMYK -quality 85 jpeg_cmyk.jpg  # refused: no expected pixels
for f in jpeg_baseline jpeg_progressive jpeg_grey; do djpeg -pnm "$f.jpg" | $C pnm:- -depth 8 rgba:"$f.rgba"; done

# picture2pam: expected output for a picture with alpha, and for a picture
# with an alpha companion beside it (the companion's grey level is the alpha).
$C png_rgba8.png -depth 8 pam:png_rgba8.pam
cp gif_small.gif gif_small.picture; $C gif_small.gif -alpha on -depth 8 pam:gif_small.pam
mkdir -p companion
cp png_rgb8.png companion/leaf.png; cp png_grey8.png companion/leaf_a.png
$C companion/leaf.png companion/leaf_a.png -alpha off -compose CopyOpacity -composite -depth 8 pam:companion/leaf.pam

rm -rf "$out"/companion; cp -r companion "$out"/
rm -f "$out"/*.pam "$out"/*.picture "$out"/*.bmp "$out"/*.ppm "$out"/*.gif "$out"/*.png "$out"/*.jpg "$out"/*.rgba
cp *.bmp *.ppm *.gif *.png *.jpg *.rgba png_rgba8.pam gif_small.picture gif_small.pam "$out"/
