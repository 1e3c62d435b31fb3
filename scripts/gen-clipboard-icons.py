#!/usr/bin/env python3
"""Draws the image strip of the clipboard import's column headers.

Writes resources/icons/ZUORDNUNG.png (standard library only): a strip of three 10 x 10 images
side by side, 30 x 10 pixels in all,

  image 0   plus sign    a column that is taken over
  image 1   cross        a column that is not taken over
  image 2   check mark   (kept with the strip, not shown)

as a palette PNG whose white is the transparent colour.

Run from anywhere:  python3 scripts/gen-clipboard-icons.py
"""

import os
import struct
import zlib

# Palette; index 0 (white) is transparent.
PALETTE = [
    (0xFF, 0xFF, 0xFF),  # 0 white, transparent
    (0x00, 0x00, 0x00),  # 1 black
    (0x00, 0x80, 0x00),  # 2 green
    (0xC0, 0x00, 0x00),  # 3 red
    (0x00, 0x00, 0x80),  # 4 navy
]
COLOURS = {'.': 0, 'k': 1, 'g': 2, 'r': 3, 'n': 4}

IMAGES = [
    [  # plus sign
        "..........",
        "....nn....",
        "....nn....",
        "....nn....",
        ".nnnnnnnn.",
        ".nnnnnnnn.",
        "....nn....",
        "....nn....",
        "....nn....",
        "..........",
    ],
    [  # cross
        "..........",
        ".rr....rr.",
        "..rr..rr..",
        "...rrrr...",
        "....rr....",
        "...rrrr...",
        "..rr..rr..",
        ".rr....rr.",
        "..........",
        "..........",
    ],
    [  # check mark
        "..........",
        "........g.",
        ".......gg.",
        "......gg..",
        ".g...gg...",
        ".gg.gg....",
        "..ggg.....",
        "...g......",
        "..........",
        "..........",
    ],
]

SIZE = 10


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    png += chunk(b"tRNS", bytes([0] + [255] * (len(PALETTE) - 1)))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    for image in IMAGES:
        assert len(image) == SIZE and all(len(line) == SIZE for line in image)
    rows = []
    for y in range(SIZE):
        row = []
        for image in IMAGES:
            row.extend(COLOURS[ch] for ch in image[y])
        rows.append(row)
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, os.pardir, "resources", "icons", "ZUORDNUNG.png")
    write_png(os.path.normpath(out), SIZE * len(IMAGES), SIZE, rows)


if __name__ == "__main__":
    main()
