#!/usr/bin/env python3
"""Checks that the XEmbed tray icon on the screen shows the application icon, or finds where an
icon appeared in a panel.

usage: tray_icon_shot.py SCREEN.png ICON.png LEFT TOP
       tray_icon_shot.py --appeared BEFORE.png AFTER.png LEFT TOP WIDTH HEIGHT

ICON is the application icon at the tray icon's size, (LEFT, TOP) the icon's place on the
screen. A tray icon without a compositor shows a pixel or not: the pixels at least half opaque
show their own colour (exact, no tolerance), the others show the tray behind (not compared).
Exit status 0 when every shown pixel matches, 1 otherwise (with a count).

--appeared prints the centre "X Y" of the pixels that differ between two screenshots within the
rectangle (a panel's icon that appeared), exit status 1 when none differ.
"""
import sys

from screen_compare import read_rgba


def main(screen_path, icon_path, left, top):
    sw, sh, screen = read_rgba(screen_path)
    iw, ih, icon = read_rgba(icon_path)
    shown = differing = 0
    for y in range(ih):
        for x in range(iw):
            i = 4 * (y * iw + x)
            if icon[i + 3] < 128:
                continue
            shown += 1
            sx, sy = left + x, top + y
            if not (0 <= sx < sw and 0 <= sy < sh):
                differing += 1
                continue
            j = 4 * (sy * sw + sx)
            if screen[j:j + 3] != icon[i:i + 3]:
                differing += 1
    if shown == 0 or differing:
        print(f"{differing} of {shown} shown pixels differ from {icon_path}")
        return 1
    return 0


def appeared(before_path, after_path, left, top, width, height):
    bw, _, before = read_rgba(before_path)
    aw, _, after = read_rgba(after_path)
    xs, ys = [], []
    for y in range(top, top + height):
        for x in range(left, left + width):
            i = 4 * (y * bw + x)
            if before[i:i + 3] != after[4 * (y * aw + x):4 * (y * aw + x) + 3]:
                xs.append(x)
                ys.append(y)
    if not xs:
        return 1
    print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "--appeared":
        sys.exit(appeared(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8])))
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])))
