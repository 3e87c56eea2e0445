#!/usr/bin/env python3
"""Writes a cursor theme whose pointer is one transparent pixel.

usage: blank_cursor.py THEME_DIR

The headless compositor draws its cursor into the pictures grim takes; with this theme the
screenshots show only what the clients drew. The files are in the Xcursor format: a header,
one table-of-contents entry and one 1 x 1 image chunk, all little-endian 32-bit words.
"""
import os
import struct
import sys

IMAGE = 0xFFFD0002
SIZE = 24


def cursor_file():
    header = struct.pack("<4sIII", b"Xcur", 16, 0x10000, 1)
    toc = struct.pack("<III", IMAGE, SIZE, 16 + 12)
    image = struct.pack("<IIIIIIIIII", 36, IMAGE, SIZE, 1, 1, 1, 0, 0, 0, 0)
    return header + toc + image


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    cursors = os.path.join(argv[1], "cursors")
    os.makedirs(cursors, exist_ok=True)
    for name in ("left_ptr", "default"):
        with open(os.path.join(cursors, name), "wb") as out:
            out.write(cursor_file())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
