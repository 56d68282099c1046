#!/usr/bin/env python3
"""Lays out the Shapes layer of the levels whose pairs fall onto monsters.

    content/tools/lay_levels.py [--check] [LEVEL...]

Each layout below is a hexagonal pile, one text row per row of the pile from
its base (the floor, or the ceiling on a level that falls up) outward. An even
row holds twelve places (file x 70.8 + 74.4 k), an odd row eleven (107.8 +
74.4 k), rows 66 file units apart. A place holds:
    .           nothing
    R Y B P O   a candy: red, yellow, blue, purple, orange
    r y b p o   a monster of that colour (a Starred item)
    Y*          a lightning power-up of that colour
    #  @        the rock, the indestructible block
    F           a filler candy, coloured by the rule below
A filler takes the first colour of the level's filler colours (turned by the
place's index) that no neighbour's colour of another kind forbids and that
keeps its group at most two candies (three where no colour can), so the field
is pairs and single candies besides the groups the layout draws; with
pairs=True a filler first takes a colour that makes a pair with a single
neighbour, so that the field holds more pairs and fewer single candies. A lid is a
larger group than any pair (a lid at a wall takes a third candy beside its
monster, and on level 7 a fourth under it), so that a player who takes the
largest group takes it first.

Every candy within the link length (85 file units) of another links to it
when the level starts, whatever their colours, so a candy holds on to every
neighbour. A pair that is to fall onto its monster when the lid under it is
taken therefore lies on the pile's surface with an empty place on each side:
held by nothing but its lid, it falls as soon as the lid goes. The script
writes the Shapes layer of data/levels/levelN.xml and leaves the rest of the
file as it is; with --check it only says whether the files match.
"""
import math
import re
import sys
from pathlib import Path

LEVELS = Path(__file__).resolve().parent.parent / "data" / "levels"
COLOURS = "RYBPO"
ROW_STEP = 66.0
LINK = 85.0

# base: file y of row 0; step: +1 rows go down the file (the ceiling's pile),
# -1 up (the floor's). top: the candy dropped in from the far side (x, colour)
# that makes the pile span the field from file y 70 to 650.
LAYOUTS = {
    # Level 5, at night and upside down: three monsters under a floor of red,
    # yellow and orange near the pile's free face, a pair of each monster's
    # colour on that floor.
    5: dict(base=70.0, step=1, fill="ROY", top=(107.8, "Y"), rows=[
        "F F F F F F F F F F F F",
        "F F F F F F F F F F F",
        "F F F F F F F F F F F F",
        "F F F F F F F F F F F",
        "R p F F F b F F F F p O",
        "R R F F Y Y Y F F O O",
        "P P . F . B B . F . P P",
    ]),
    # Level 6: from left to right, a yellow monster at the wall, a purple
    # nest, a yellow nest and a purple monster at the other wall, so that
    # no two units of a colour lie side by side (a purple nest beside the
    # purple monster let both purple pairs come down onto one of them, and
    # the other went without). Each lies under a lid (red, orange, orange,
    # blue) with a pair of its colour on the lid; the rock and the block in
    # the bottom corners, two yellow lightning power-ups low on the left,
    # under the purple nest, away from the yellow pairs. Its filler is laid
    # in pairs where it can be (pairs: a filler first joins a single
    # neighbour of its colour), so that the field holds many small groups
    # besides the four pairs on the lids. Orange first, then blue and red:
    # with red first, the largest-group player that began at once (as it
    # does when the tutorial's two hints take its first taps) took a group
    # of blue fillers left of the blue lid; the purple pair on that lid
    # slid into the hole while its monster stayed at the wall, 170 px away,
    # and the level was lost with the monster stranded.
    6: dict(base=650.0, step=-1, fill="OBR", top=(107.8, "O"), pairs=True, rows=[
        "# F F F F F F F F F F @",
        "F F Y* Y* F F F F F F F",
        "F F F F F F F F F F F F",
        "F F P P P F Y Y Y F F",
        "y R F P P F F Y Y F B p",
        "R R O O O F O O O B B",
        "Y Y . P P . . Y Y . P P",
    ]),
    # Level 7: from left to right, a blue monster at the wall, a red nest, a
    # blue nest and a red monster at the other wall, each under a lid
    # (purple, orange, yellow, purple) with a pair of its colour on the lid;
    # no other red or blue candy, so that a pair can only come down onto
    # its own monster. A lid at a wall takes a fourth candy under its
    # monster, so that a person, who takes the largest group, takes both
    # nests and then both monsters' lids before the smaller groups, and
    # their pairs lie exposed to a stray tap for fewer taps. The yellow candy beside the left lid is drawn, as
    # no filler colour would keep its group small there.
    7: dict(base=650.0, step=-1, fill="YPO", top=(107.8, "Y"), rows=[
        "F F F F F F F F F F F F",
        "F F F F F F F F F F F",
        "F F F F F F F F F F F F",
        "P F R R R F B B B F P",
        "b P Y R R F F B B F P r",
        "P P O O O F Y Y Y P P",
        "B B . R R . . B B . R R",
    ]),
}


def places(layout):
    """(x, y, token) for every place of the layout, in row order."""
    out = []
    for r, row in enumerate(layout["rows"]):
        tokens = row.split()
        count = 12 if r % 2 == 0 else 11
        if len(tokens) != count:
            raise SystemExit("row %d has %d places, not %d" % (r, len(tokens), count))
        x0 = 70.8 if r % 2 == 0 else 107.8
        y = layout["base"] + layout["step"] * ROW_STEP * r
        for k, token in enumerate(tokens):
            out.append([round(x0 + 74.4 * k, 1), y, token])
    return out


def colour_of(token):
    if token[0] in COLOURS:
        return token[0]
    if token[0].upper() in COLOURS:
        return token[0].upper()
    return None


def fill(layout, shapes):
    near = [[j for j, b in enumerate(shapes) if j != i and math.dist(a[:2], b[:2]) < LINK]
            for i, a in enumerate(shapes)]

    def group(i, colour, seen):
        stack, size = [i], 0
        seen.add(i)
        while stack:
            n = stack.pop()
            size += 1
            for m in near[n]:
                if m not in seen and shapes[m][2] == colour:
                    seen.add(m)
                    stack.append(m)
        return size

    palette = layout["fill"]
    for i, shape in enumerate(shapes):
        if shape[2] != "F":
            continue
        # Each try: the group sizes the filler may make, and the turn of the
        # palette its colour comes from.
        tries = [(range(1, limit + 1), t) for limit in (2, 3) for t in range(len(palette))]
        if layout.get("pairs"):
            tries = [((2,), t) for t in range(len(palette))] + tries
        for sizes, turn in tries:
            colour = palette[(i + turn) % len(palette)]
            # No neighbour of this colour that the layout draws itself (a
            # lid, a nest, a pair, a monster, a power-up).
            if any(not shapes[m][3] and colour_of(shapes[m][2]) == colour for m in near[i]):
                continue
            shape[2] = colour
            if group(i, colour, set()) in sizes:
                break
            shape[2] = "F"
        else:
            raise SystemExit("no colour for the filler at %s" % shape[:2])


def shapes_of(level):
    layout = LAYOUTS[level]
    shapes = [p + [p[2] == "F"] for p in places(layout) if p[2] != "."]
    fill(layout, shapes)
    x, colour = layout["top"]
    top_y = 650.0 if layout["step"] == 1 else 70.0
    shapes.append([x, top_y, colour, False, "candyTop"])
    return shapes


def item(index, shape):
    x, y, token = shape[0], shape[1], shape[2]
    name = shape[4] if len(shape) > 4 else None
    colour = str(COLOURS.index(colour_of(token))) if colour_of(token) else "0"
    tag = "candy"
    if token == "#":
        asset, tag, stem = "level/items/rock/Gray/0/rock", "stone", "rock"
    elif token == "@":
        asset, tag, stem = "level/items/wall/Wall/0/indestructible", "stone", "wall"
    elif token.endswith("*"):
        asset, stem = "level/items/candy/LightningPowerup/" + colour, "candy"
    elif token.islower():
        asset, tag, stem = "level/items/candy/Starred/" + colour, "monster", "monster"
    else:
        asset, stem = "level/items/candy/Normal/" + colour, "candy"
    def number(v):
        return ("%.1f" % v).rstrip("0").rstrip(".")
    return ('        <Item Name="%s">\n'
            '          <Position><X>%s</X><Y>%s</Y></Position>\n'
            '          <asset_name>%s</asset_name>\n'
            '          <CustomProperties><Property Name="tag"><string>%s</string></Property></CustomProperties>\n'
            '        </Item>\n') % (name or "%s%d" % (stem, index), number(x), number(y), asset, tag)


def layer(level):
    return "".join(item(i + 1, s) for i, s in enumerate(shapes_of(level)))


def main(argv):
    check = "--check" in argv
    levels = [int(a) for a in argv if a != "--check"] or sorted(LAYOUTS)
    status = 0
    for level in levels:
        path = LEVELS / ("level%d.xml" % level)
        text = path.read_text()
        m = re.search(r'(<Layer Name="Shapes">\s*<Items>\n)(.*?)(      </Items>)', text, re.S)
        new = text[:m.start(2)] + layer(level) + text[m.end(2):]
        if check:
            if new != text:
                print("%s does not match its layout" % path)
                status = 1
        elif new != text:
            path.write_text(new)
            print("wrote %s" % path)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
