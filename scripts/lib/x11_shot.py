#!/usr/bin/env python3
"""Checks a screenshot of the dock against the renderer's picture of the same moment.

usage: x11_shot.py FORM BACKGROUND.png FRAME.png SCREEN.png LEFT TOP [DIFF.png]

FRAME is the renderer's straight-alpha RGBA picture of the window; BACKGROUND and SCREEN are
shots of the whole screen before the dock started and now; (LEFT, TOP) is the window's place.
The expected screen pixel (exact, no tolerance):
  argb   the compositor's Render "over" of the premultiplied window pixel onto the background,
         with pixman's rounded division by 255;
  shape  the same: without a compositor the dock blends itself over the wallpaper by that rule
         (the background where the frame's alpha is 0, outside the window's shape);
  black  the shape form without a wallpaper: the background outside the shape, else the
         premultiplied pixel itself (partly transparent pixels over black).
Exit status 0 when every pixel of the window's rectangle matches, 1 otherwise (with a count
and, when DIFF is given, a picture of the differing pixels).
"""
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


def main(argv):
    if len(argv) not in (7, 8) or argv[1] not in ("argb", "shape", "black"):
        print(__doc__, file=sys.stderr)
        return 2
    form, bg_path, frame_path, screen_path = argv[1:5]
    left, top = int(argv[5]), int(argv[6])
    bw, bh, bg = read_rgba(bg_path)
    fw, fh, frame = read_rgba(frame_path)
    sw, sh, screen = read_rgba(screen_path)
    if (bw, bh) != (sw, sh):
        print(f"background {bw}x{bh} and screen {sw}x{sh} differ in size")
        return 1
    differing = 0
    worst = 0
    diff = bytearray(fw * fh * 4)
    for y in range(fh):
        for x in range(fw):
            sx, sy = left + x, top + y
            if not (0 <= sx < sw and 0 <= sy < sh):
                continue
            f = frame[(y * fw + x) * 4:(y * fw + x) * 4 + 4]
            o = (sy * sw + sx) * 4
            want = expected_pixel(form, tuple(f), tuple(bg[o:o + 3]))
            got = tuple(screen[o:o + 3])
            if want != got:
                differing += 1
                worst = max(worst, max(abs(p - q) for p, q in zip(want, got)))
                diff[(y * fw + x) * 4:(y * fw + x) * 4 + 4] = b"\xff\x00\x00\xff"
    if differing == 0:
        return 0
    print(f"{differing} of {fw * fh} pixels differ (largest channel difference {worst})")
    if len(argv) == 8:
        subprocess.run(["convert", "-size", f"{fw}x{fh}", "-depth", "8", "rgba:-", argv[7]],
                       input=bytes(diff), check=True)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
