#!/usr/bin/env python3
"""Builds translators/xpm/NamedColors.cpp from the X11 colour database.

usage: tools/gen-named-colors.py [RGB_TXT] [OUT]
  RGB_TXT  defaults to /etc/X11/rgb.txt (Debian package x11-common)
  OUT      defaults to translators/xpm/NamedColors.cpp next to this script

The table holds the 752 names of the X11 list in the list's order, in four
runs: the base colours (a name of several words first as written, then
capitalised without blanks), the shades 1 to 4 of 78 colours, gray0/grey0 to
gray100/grey100, and 14 late additions. Names that a distribution added to
its copy of the list (Debian's "DebianRed") are dropped. The script checks
the result against that structure and a few known rows before it writes.
"""

import os
import sys

BASE_COLORS = """snow, ghost white, white smoke, gainsboro, floral white, old lace, linen,
antique white, papaya whip, blanched almond, bisque, peach puff, navajo white, moccasin,
cornsilk, ivory, lemon chiffon, seashell, honeydew, mint cream, azure, alice blue, lavender,
lavender blush, misty rose, white, black, dark slate gray, dark slate grey, dim gray, dim grey,
slate gray, slate grey, light slate gray, light slate grey, gray, grey, light grey, light gray,
midnight blue, navy, navy blue, cornflower blue, dark slate blue, slate blue, medium slate blue,
light slate blue, medium blue, royal blue, blue, dodger blue, deep sky blue, sky blue,
light sky blue, steel blue, light steel blue, light blue, powder blue, pale turquoise,
dark turquoise, medium turquoise, turquoise, cyan, light cyan, cadet blue, medium aquamarine,
aquamarine, dark green, dark olive green, dark sea green, sea green, medium sea green,
light sea green, pale green, spring green, lawn green, green, chartreuse, medium spring green,
green yellow, lime green, yellow green, forest green, olive drab, dark khaki, khaki,
pale goldenrod, light goldenrod yellow, light yellow, yellow, gold, light goldenrod, goldenrod,
dark goldenrod, rosy brown, indian red, saddle brown, sienna, peru, burlywood, beige, wheat,
sandy brown, tan, chocolate, firebrick, brown, dark salmon, salmon, light salmon, orange,
dark orange, coral, light coral, tomato, orange red, red, hot pink, deep pink, pink, light pink,
pale violet red, maroon, medium violet red, violet red, magenta, violet, plum, orchid,
medium orchid, dark orchid, dark violet, blue violet, purple, medium purple, thistle"""

SHADED_COLORS = """snow, seashell, AntiqueWhite, bisque, PeachPuff, NavajoWhite, LemonChiffon,
cornsilk, ivory, honeydew, LavenderBlush, MistyRose, azure, SlateBlue, RoyalBlue, blue,
DodgerBlue, SteelBlue, DeepSkyBlue, SkyBlue, LightSkyBlue, SlateGray, LightSteelBlue,
LightBlue, LightCyan, PaleTurquoise, CadetBlue, turquoise, cyan, DarkSlateGray, aquamarine,
DarkSeaGreen, SeaGreen, PaleGreen, SpringGreen, green, chartreuse, OliveDrab, DarkOliveGreen,
khaki, LightGoldenrod, LightYellow, yellow, gold, goldenrod, DarkGoldenrod, RosyBrown,
IndianRed, sienna, burlywood, wheat, tan, chocolate, firebrick, brown, salmon, LightSalmon,
orange, DarkOrange, coral, tomato, OrangeRed, red, DeepPink, HotPink, pink, LightPink,
PaleVioletRed, maroon, VioletRed, magenta, orchid, plum, MediumOrchid, DarkOrchid, purple,
MediumPurple, thistle"""

LATE_ADDITIONS = ["dark grey", "DarkGrey", "dark gray", "DarkGray", "dark blue", "DarkBlue",
    "dark cyan", "DarkCyan", "dark magenta", "DarkMagenta", "dark red", "DarkRed",
    "light green", "LightGreen"]

KNOWN_ROWS = {
    "snow": (255, 250, 250), "white": (255, 255, 255), "white smoke": (245, 245, 245),
    "gray": (190, 190, 190), "grey": (190, 190, 190), "gray50": (127, 127, 127),
    "green": (0, 255, 0), "maroon": (176, 48, 96), "purple": (160, 32, 240),
    "navy": (0, 0, 128), "yellow": (255, 255, 0), "yellow green": (154, 205, 50),
    "violet": (238, 130, 238), "violet red": (208, 32, 144), "LightGreen": (144, 238, 144),
}

NAME_FIELD = 32


def split_list(text):
    return [name.strip() for name in text.replace("\n", " ").split(",")]


def expected_names():
    """The 752 names in the order of the X11 list."""
    names = []
    for base in split_list(BASE_COLORS):
        names.append(base)
        if " " in base:
            names.append("".join(word.capitalize() for word in base.split(" ")))
    assert len(names) == 224, len(names)
    for shaded in split_list(SHADED_COLORS):
        names.extend(f"{shaded}{digit}" for digit in range(1, 5))
    for level in range(101):
        names.extend((f"gray{level}", f"grey{level}"))
    names.extend(LATE_ADDITIONS)
    return names


def read_database(path):
    """(name, (r, g, b)) rows of an rgb.txt file, in file order."""
    rows = []
    with open(path, encoding="latin-1") as database:
        for line in database:
            if line.startswith("!") or not line.strip():
                continue
            fields = line.split()
            rows.append((" ".join(fields[3:]), tuple(int(v) for v in fields[:3])))
    return rows


def build_table(rows):
    wanted = expected_names()
    values = {}
    order = []
    dropped = []
    wanted_set = set(wanted)
    for name, rgb in rows:
        if name not in wanted_set:
            dropped.append(name)
            continue
        if name in values:
            sys.exit(f"duplicate name in the database: {name}")
        values[name] = rgb
        order.append(name)
    if order != wanted:
        missing = [name for name in wanted if name not in values]
        sys.exit(f"the database does not hold the X11 list in its order; missing: {missing[:10]}")
    table = [(name, values[name]) for name in order]

    assert len(table) == 752
    assert table[0][0] == "snow" and table[-1][0] == "LightGreen"
    for name, rgb in KNOWN_ROWS.items():
        if values[name] != rgb:
            sys.exit(f"{name} is {values[name]}, expected {rgb}")
    for level in range(101):
        if values[f"gray{level}"] != values[f"grey{level}"]:
            sys.exit(f"gray{level} and grey{level} differ")
    assert max(len(name) for name in order) == 22
    return table, dropped


def render(table):
    # Sorted by the names in lower case: the lookup ignores case, and no two
    # names of the list differ in case alone.
    by_name = sorted(range(len(table)), key=lambda index: table[index][0].lower().encode())
    if len({name.lower() for name, _ in table}) != len(table):
        sys.exit("two names differ in case alone")
    out = []
    out.append("// Generated by tools/gen-named-colors.py from the X11 colour database")
    out.append("// (rgb.txt); do not edit by hand.")
    out.append('#include "NamedColors.h"')
    out.append("")
    out.append("// The tables keep the generator's layout.")
    out.append("// clang-format off")
    out.append(f"const NamedColor namedColors[{len(table)}] = {{")
    for name, (red, green, blue) in table:
        out.append(f'\t{{{{{red}, {green}, {blue}, 255}}, "{name}"}},')
    out.append("};")
    out.append("")
    out.append("// Indices of namedColors in ascending byte order of their names in lower case.")
    out.append(f"const uint16 kNamedColorsByName[{len(table)}] = {{")
    for start in range(0, len(by_name), 12):
        chunk = ", ".join(str(index) for index in by_name[start:start + 12])
        out.append(f"\t{chunk},")
    out.append("};")
    out.append("// clang-format on")
    return "\n".join(out) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = sys.argv[1] if len(sys.argv) > 1 else "/etc/X11/rgb.txt"
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        here, "..", "translators", "xpm", "NamedColors.cpp")
    table, dropped = build_table(read_database(source))
    assert all(len(name) < NAME_FIELD for name, _ in table)
    with open(target, "w", encoding="ascii") as out:
        out.write(render(table))
    if dropped:
        print(f"dropped names not in the X11 list: {', '.join(dropped)}")
    print(f"wrote {len(table)} colours to {os.path.normpath(target)}")


if __name__ == "__main__":
    main()
