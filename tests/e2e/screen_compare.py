#!/usr/bin/env python3
"""Checks a screenshot of the dock against the renderer's picture of the same moment.

usage: screen_compare.py [--top ROWS] FORM BACKGROUND.png FRAME.png SCREEN.png LEFT TOP
                         [DIFF.png]

FRAME is the renderer's straight-alpha RGBA picture of the window; BACKGROUND and SCREEN are
shots of the whole screen before the dock started and now; (LEFT, TOP) is the window's place.
The expected screen pixel:
  argb   the compositor's Render "over" of the premultiplied window pixel onto the background,
         with pixman's rounded division by 255;
  shape  the same: without a compositor the dock blends itself over the wallpaper by that rule
         (the background where the frame's alpha is 0, outside the window's shape);
  black  the shape form without a wallpaper: the background outside the shape, else the
         premultiplied pixel itself (partly transparent pixels over black).
Every pixel must match exactly; --top leaves out the window's first ROWS rows (a title drawn
by another text engine).
Exit status 0 when the window's rectangle (as far as it is on the screen) matches, 1 otherwise
(with a count and, when DIFF is given, a picture of the differing pixels in red), 2 for a bad
command line.
"""
import argparse
import subprocess
import sys


def read_rgba(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                          capture_output=True).stdout
    return width, height, data


def premultiply(r, g, b, a):
    if a == 0:
        return 0, 0, 0
    if a == 255:
        return r, g, b
    return (r * a) >> 8, (g * a) >> 8, (b * a) >> 8


def mul_un8(a, b):
    t = a * b + 0x80
    return ((t >> 8) + t) >> 8


def expected_pixel(form, frame_px, bg_px):
    r, g, b, a = frame_px
    pr, pg, pb = premultiply(r, g, b, a)
    if form == "black":
        return bg_px if a == 0 else (pr, pg, pb)
    ia = 255 - a
    return tuple(min(255, p + mul_un8(d, ia)) for p, d in zip((pr, pg, pb), bg_px))


def parse(argv):
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--top", type=int, default=0)
    parser.add_argument("form", choices=("argb", "shape", "black"))
    for name in ("background", "frame", "screen"):
        parser.add_argument(name)
    parser.add_argument("left", type=int)
    parser.add_argument("top_edge", type=int)
    parser.add_argument("diff", nargs="?")
    return parser.parse_args(argv)


def main(argv):
    try:
        args = parse(argv[1:])
    except SystemExit:
        print(__doc__, file=sys.stderr)
        return 2
    bw, bh, bg = read_rgba(args.background)
    fw, fh, frame = read_rgba(args.frame)
    sw, sh, screen = read_rgba(args.screen)
    if (bw, bh) != (sw, sh):
        print(f"background {bw}x{bh} and screen {sw}x{sh} differ in size")
        return 1
    compared = differing = worst = 0
    diff = bytearray(fw * fh * 4)
    for y in range(args.top, fh):
        for x in range(fw):
            sx, sy = args.left + x, args.top_edge + y
            if not (0 <= sx < sw and 0 <= sy < sh):
                continue
            compared += 1
            f = frame[(y * fw + x) * 4:(y * fw + x) * 4 + 4]
            o = (sy * sw + sx) * 4
            want = expected_pixel(args.form, tuple(f), tuple(bg[o:o + 3]))
            got = tuple(screen[o:o + 3])
            if want != got:
                differing += 1
                worst = max(worst, max(abs(p - q) for p, q in zip(want, got)))
                diff[(y * fw + x) * 4:(y * fw + x) * 4 + 4] = b"\xff\x00\x00\xff"
    print(f"{differing} of {compared} pixels differ (largest channel difference {worst})")
    if compared > 0 and differing == 0:
        return 0
    if args.diff:
        subprocess.run(["convert", "-size", f"{fw}x{fh}", "-depth", "8", "rgba:-", args.diff],
                       input=bytes(diff), check=True)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
