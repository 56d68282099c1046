#!/usr/bin/env bash
# Remakes the pictures of this folder with ImageMagick (`bash scripts/deps.sh
# fixtures` installs it; the tests read the checked-in results).
#
# alpha_cell.png: 100 x 100, transparent but for one opaque 4 x 4 square at
# columns and rows 48..51 (one cell of the engine's alpha maps, whose cells
# are 4 x 4 pixels counted from the picture's bottom row, so the square is
# the cell at column 12, row 12 from either edge).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
/usr/bin/convert -size 100x100 xc:none -fill white -draw "rectangle 48,48 51,51" PNG32:alpha_cell.png
