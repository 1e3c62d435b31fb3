#!/usr/bin/env python3
"""Draws the images of the main form's bitmap buttons and the program icon.

Writes 16-colour palette PNG files into resources/icons/ (standard library only):

  UPU UPD UPF UPX, DOWN*, DELETE*, FIND*, ADD*   16 x 16 button images; the last letter is the
                                                   state: U normal, D pressed, F focused, X disabled
  tivor.png, tivor16.png                           the program icon, 32 x 32 and 16 x 16

Run from anywhere:  python3 scripts/gen-button-icons.py
"""

import os
import struct
import zlib

# The 16 colours of the classic VGA palette; index 16 is transparent.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 maroon
    (0x00, 0x80, 0x00),  # 2 green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver (button face)
    (0x80, 0x80, 0x80),  # 8 gray (shadow)
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, YELLOW, BLUE, \
    FUCHSIA, AQUA, WHITE = range(16)
TRANSPARENT = 16

# Letters used in the glyph drawings below.
GLYPH_COLOURS = {
    'k': BLACK, 'n': NAVY, 'b': BLUE, 'r': RED, 'm': MAROON, 'g': GREEN, 'l': LIME,
    'o': OLIVE, 'w': WHITE, 'a': AQUA, 't': TEAL, 'y': YELLOW, 's': SILVER, 'd': GRAY,
}

# 10 x 10 glyphs, drawn in the middle of the 16 x 16 button.
GLYPHS = {
    'UP': [
        "....nn....",
        "...nbbn...",
        "..nbbbbn..",
        ".nbbbbbbn.",
        "nnnbbbbnnn",
        "...nbbn...",
        "...nbbn...",
        "...nbbn...",
        "...nbbn...",
        "...nnnn...",
    ],
    'DELETE': [
        "rr......rr",
        "rrr....rrr",
        ".rrr..rrr.",
        "..rrrrrr..",
        "...rrrr...",
        "...rrrr...",
        "..rrrrrr..",
        ".rrr..rrr.",
        "rrr....rrr",
        "rr......rr",
    ],
    'FIND': [
        "..kkkk....",
        ".kaawwk...",
        "kaawwwwk..",
        "kawwwwwk..",
        "kwwwwwwk..",
        "kwwwwwak..",
        ".kwwwak...",
        "..kkkkkk..",
        "......kkk.",
        ".......kkk",
    ],
    'ADD': [
        "...kkkk...",
        ".ookwwkoo.",
        ".owwwwwwo.",
        ".owwggwwo.",
        ".owwggwwo.",
        ".oggggggo.",
        ".oggggggo.",
        ".owwggwwo.",
        ".owwggwwo.",
        ".oooooooo.",
    ],
}
GLYPHS['DOWN'] = list(reversed(GLYPHS['UP']))


def png_bytes(pixels, width, height):
    """A palette PNG (4 bits per pixel, index 16 transparent when used) from rows of indexes."""
    uses_transparency = any(p == TRANSPARENT for row in pixels for p in row)
    palette = list(PALETTE)
    if uses_transparency:
        # PNG palettes are limited by the bit depth; 17 entries need 8 bits per pixel.
        palette.append((0xFF, 0xFF, 0xFF))
    depth = 8 if uses_transparency else 4
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type none
        if depth == 8:
            raw.extend(row)
        else:
            for x in range(0, width, 2):
                hi = row[x]
                lo = row[x + 1] if x + 1 < width else 0
                raw.append((hi << 4) | lo)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, 3, 0, 0, 0))
    out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if uses_transparency:
        out += chunk(b"tRNS", bytes([0xFF] * len(PALETTE) + [0x00]))
    out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += chunk(b"IEND", b"")
    return out


def blank(size, colour):
    return [[colour] * size for _ in range(size)]


def frame(img, pressed):
    """The 3-D border of a push button: raised, or sunken when pressed."""
    n = len(img)
    if pressed:
        outer_tl, inner_tl, outer_br, inner_br = BLACK, GRAY, WHITE, SILVER
    else:
        outer_tl, inner_tl, outer_br, inner_br = WHITE, SILVER, BLACK, GRAY
    for i in range(n):
        img[0][i] = outer_tl
        img[i][0] = outer_tl
    for i in range(1, n - 1):
        img[1][i] = inner_tl
        img[i][1] = inner_tl
    for i in range(1, n - 1):
        img[n - 2][i] = inner_br
        img[i][n - 2] = inner_br
    for i in range(n):
        img[n - 1][i] = outer_br
        img[i][n - 1] = outer_br


def put_glyph(img, glyph, ox, oy, disabled=False):
    for y, line in enumerate(glyph):
        for x, ch in enumerate(line):
            if ch == '.':
                continue
            if disabled:
                # Etched look: the shape in gray with a white shadow one pixel down and right.
                if img[oy + y + 1][ox + x + 1] == SILVER:
                    img[oy + y + 1][ox + x + 1] = WHITE
                img[oy + y][ox + x] = GRAY
            else:
                img[oy + y][ox + x] = GLYPH_COLOURS[ch]
    if disabled:
        # Gray wins over a white shadow pixel that falls on the shape itself.
        for y, line in enumerate(glyph):
            for x, ch in enumerate(line):
                if ch != '.':
                    img[oy + y][ox + x] = GRAY


def focus_rect(img):
    """Dotted focus rectangle just inside the border."""
    n = len(img)
    lo, hi = 2, n - 3
    for i in range(lo, hi + 1):
        if (i - lo) % 2 == 0:
            img[lo][i] = BLACK
            img[hi][i] = BLACK
            img[i][lo] = BLACK
            img[i][hi] = BLACK


def button_images(glyph):
    images = {}
    for state in "UDFX":
        img = blank(16, SILVER)
        frame(img, pressed=(state == 'D'))
        offset = 4 if state == 'D' else 3
        put_glyph(img, glyph, offset, offset, disabled=(state == 'X'))
        if state == 'F':
            focus_rect(img)
        images[state] = img
    return images


def program_icon(size):
    """A blue water drop with a light reflection on a transparent ground."""
    img = blank(size, TRANSPARENT)
    s = size / 32.0
    cx, cy, r = 16 * s, 20.5 * s, 9.5 * s
    tip = 2.5 * s
    steps = 4  # samples per pixel side; a pixel is set when most samples are inside
    for y in range(size):
        for x in range(size):
            inside = 0
            for sy in range(steps):
                for sx in range(steps):
                    px = x + (sx + 0.5) / steps
                    py = y + (sy + 0.5) / steps
                    if in_drop(px, py, cx, cy, r, tip):
                        inside += 1
            if inside * 2 > steps * steps:
                img[y][x] = BLUE
    # Outline in navy: every drop pixel next to a transparent one.
    edge = []
    for y in range(size):
        for x in range(size):
            if img[y][x] != BLUE:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < size and 0 <= ny < size) or img[ny][nx] == TRANSPARENT:
                    edge.append((x, y))
                    break
    for x, y in edge:
        img[y][x] = NAVY
    # Reflection: a short white arc on the upper left of the round part.
    hx, hy, hr = cx - 4.2 * s, cy - 1.5 * s, 2.2 * s
    for y in range(size):
        for x in range(size):
            if img[y][x] == BLUE and (x + 0.5 - hx) ** 2 + (y + 0.5 - hy) ** 2 <= hr * hr:
                img[y][x] = WHITE if size >= 32 else AQUA
    # Teal shading on the lower right.
    for y in range(size):
        for x in range(size):
            if img[y][x] == BLUE and (x + 0.5 - cx) + (y + 0.5 - cy) > 1.15 * r:
                img[y][x] = TEAL
    return img


def in_drop(px, py, cx, cy, r, tip):
    if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
        return True
    # The pointed top: a triangle from the tip to the circle's tangent points.
    if py < tip or py > cy:
        return False
    t = (py - tip) / (cy - tip)
    half = r * t * 0.92
    return abs(px - cx) <= half


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = os.path.join(here, "..", "resources", "icons")
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for name, glyph in sorted(GLYPHS.items()):
        for state, img in button_images(glyph).items():
            path = os.path.join(out_dir, f"{name}{state}.png")
            with open(path, "wb") as f:
                f.write(png_bytes(img, 16, 16))
            written.append(path)
    for size, file_name in ((32, "tivor.png"), (16, "tivor16.png")):
        path = os.path.join(out_dir, file_name)
        with open(path, "wb") as f:
            f.write(png_bytes(program_icon(size), size, size))
        written.append(path)
    for path in written:
        print(os.path.relpath(path))


if __name__ == "__main__":
    main()
