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

--resembles finds, near the pixels that differ between the two screenshots, the place where the
icon blended over the panel's solid BACKGROUND (#rrggbb) looks most like AFTER, and prints
"X Y DIFFERENCE" (its centre and the mean difference per channel there). A panel that scales the
icon itself does not give its pixels exactly, so the test is a tolerance: exit status 0 when
the difference is at most MAX.

usage: tray_icon_shot.py --resembles BEFORE.png AFTER.png LEFT TOP WIDTH HEIGHT ICON.png \
           BACKGROUND MAX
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


def changed_box(before_path, after_path, left, top, width, height):
    """The box (x0, y0, x1, y1) of the pixels that differ, the after picture, or None."""
    bw, _, before = read_rgba(before_path)
    aw, ah, after = read_rgba(after_path)
    xs, ys = [], []
    for y in range(top, top + height):
        for x in range(left, left + width):
            i = 4 * (y * bw + x)
            if before[i:i + 3] != after[4 * (y * aw + x):4 * (y * aw + x) + 3]:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs), min(ys), max(xs), max(ys)), (aw, ah, after)


def appeared(before_path, after_path, left, top, width, height):
    found = changed_box(before_path, after_path, left, top, width, height)
    if found is None:
        return 1
    x0, y0, x1, y1 = found[0]
    print((x0 + x1) // 2, (y0 + y1) // 2)
    return 0


def resembles(before_path, after_path, left, top, width, height, icon_path, background, limit):
    found = changed_box(before_path, after_path, left, top, width, height)
    if found is None:
        print("nothing appeared")
        return 1
    (x0, y0, x1, y1), (sw, sh, screen) = found
    iw, ih, icon = read_rgba(icon_path)
    back = [int(background.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4)]
    expected = []
    for i in range(0, len(icon), 4):
        a = icon[i + 3]
        expected.append([(icon[i + c] * a + back[c] * (255 - a) + 127) // 255 for c in range(3)])
    best = None
    # Every place where the icon would cover the centre of what changed.
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    for oy in range(max(0, cy - ih + 1), min(sh - ih, cy) + 1):
        for ox in range(max(0, cx - iw + 1), min(sw - iw, cx) + 1):
            total = 0
            for y in range(ih):
                row = 4 * ((oy + y) * sw + ox)
                for x in range(iw):
                    e = expected[y * iw + x]
                    j = row + 4 * x
                    total += abs(screen[j] - e[0]) + abs(screen[j + 1] - e[1]) + \
                        abs(screen[j + 2] - e[2])
            if best is None or total < best[0]:
                best = (total, ox, oy)
    if best is None:
        print("the icon does not fit the screen there")
        return 1
    difference = best[0] / (3 * iw * ih)
    print(best[1] + iw // 2, best[2] + ih // 2, f"{difference:.1f}")
    return 0 if difference <= limit else 1


if __name__ == "__main__":
    if sys.argv[1] == "--appeared":
        sys.exit(appeared(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8])))
    if sys.argv[1] == "--resembles":
        sys.exit(resembles(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8]), sys.argv[8],
                           sys.argv[9], float(sys.argv[10])))
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])))
