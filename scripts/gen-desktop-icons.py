#!/usr/bin/env python3
"""Draws the program's icon for the desktop (the hicolor icon theme).

The icon is the blue water drop of the program's window icon, drawn larger and smoothed:
a drop with a light-to-dark gradient, a dark outline and a white reflection. One geometry gives
both forms:

  packaging/icons/scalable.svg      the scalable icon (SVG)
  packaging/icons/NxN.png           the same drop at 16, 22, 24, 32, 48, 64, 128 and 256 pixels
                                    (RGBA, drawn with 8 x 8 samples per pixel)

cmake/Packaging.cmake installs them as the application icon and as the icon of the data-set
file type. Standard library only; run from anywhere:  python3 scripts/gen-desktop-icons.py
"""

import math
import os
import struct
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 8  # samples per pixel side

# Geometry in a 256 x 256 box (the SVG's view box).
BOX = 256.0
TIP = (128.0, 18.0)          # the drop's point
CENTRE = (128.0, 160.0)      # centre of its round part
RADIUS = 80.0
STROKE = 8.0                 # outline width
TOP_COLOUR = (0x7F, 0xC8, 0xF8)
BOTTOM_COLOUR = (0x0A, 0x4F, 0xB0)
GRADIENT_TOP, GRADIENT_BOTTOM = 40.0, 240.0
OUTLINE_COLOUR = (0x08, 0x2E, 0x6B)
# The reflection: an ellipse turned a little to the left, white at 85 % cover.
SHINE_CENTRE = (92.0, 150.0)
SHINE_RADII = (15.0, 34.0)
SHINE_ANGLE = 25.0           # degrees, clockwise in screen coordinates
SHINE_ALPHA = 0.85


def tangent_points():
    """Where the straight sides of the drop touch its round part."""
    cx, cy = CENTRE
    d = cy - TIP[1]
    theta = math.acos(RADIUS / d)  # angle between centre->tip and centre->touch point
    dx, dy = RADIUS * math.sin(theta), RADIUS * math.cos(theta)
    return (cx - dx, cy - dy), (cx + dx, cy - dy)


LEFT, RIGHT = tangent_points()


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def svg_text():
    (lx, ly), (rx, ry) = LEFT, RIGHT
    path = (f"M {TIP[0]:.2f},{TIP[1]:.2f} L {rx:.2f},{ry:.2f} "
            f"A {RADIUS:.2f},{RADIUS:.2f} 0 1 1 {lx:.2f},{ly:.2f} Z")
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="water" x1="0" y1="{GRADIENT_TOP:.0f}" x2="0" y2="{GRADIENT_BOTTOM:.0f}" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{hex_colour(TOP_COLOUR)}"/>
      <stop offset="1" stop-color="{hex_colour(BOTTOM_COLOUR)}"/>
    </linearGradient>
  </defs>
  <path d="{path}" fill="url(#water)" stroke="{hex_colour(OUTLINE_COLOUR)}" stroke-width="{STROKE:.0f}" stroke-linejoin="round"/>
  <ellipse cx="{SHINE_CENTRE[0]:.0f}" cy="{SHINE_CENTRE[1]:.0f}" rx="{SHINE_RADII[0]:.0f}" ry="{SHINE_RADII[1]:.0f}" transform="rotate({SHINE_ANGLE:.0f} {SHINE_CENTRE[0]:.0f} {SHINE_CENTRE[1]:.0f})" fill="#ffffff" fill-opacity="{SHINE_ALPHA}"/>
</svg>
"""


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)
    t = max(0.0, min(1.0, t))
    qx, qy = ax + t * vx - px, ay + t * vy - py
    return math.hypot(qx, qy)


def signed_distance(px, py):
    """Distance to the drop's outline, negative inside. The drop is the union of its round
    part and the triangle from the tip to the two touch points."""
    circle = math.hypot(px - CENTRE[0], py - CENTRE[1]) - RADIUS
    corners = (TIP, RIGHT, LEFT)
    edge = min(segment_distance(px, py, *corners[i], *corners[(i + 1) % 3]) for i in range(3))
    inside = True
    for i in range(3):
        (ax, ay), (bx, by) = corners[i], corners[(i + 1) % 3]
        if (bx - ax) * (py - ay) - (by - ay) * (px - ax) < 0:
            inside = False
    triangle = -edge if inside else edge
    return min(circle, triangle)


def in_shine(px, py):
    a = math.radians(SHINE_ANGLE)
    dx, dy = px - SHINE_CENTRE[0], py - SHINE_CENTRE[1]
    u = dx * math.cos(a) + dy * math.sin(a)
    v = -dx * math.sin(a) + dy * math.cos(a)
    return (u / SHINE_RADII[0]) ** 2 + (v / SHINE_RADII[1]) ** 2 <= 1.0


def sample(px, py):
    """Premultiplied RGBA (0..1) of one point of the box."""
    d = signed_distance(px, py)
    if abs(d) <= STROKE / 2:
        r, g, b = OUTLINE_COLOUR
        return r / 255, g / 255, b / 255, 1.0
    if d > 0:
        return 0.0, 0.0, 0.0, 0.0
    t = max(0.0, min(1.0, (py - GRADIENT_TOP) / (GRADIENT_BOTTOM - GRADIENT_TOP)))
    rgb = [(TOP_COLOUR[i] + (BOTTOM_COLOUR[i] - TOP_COLOUR[i]) * t) / 255 for i in range(3)]
    if in_shine(px, py):
        rgb = [c * (1 - SHINE_ALPHA) + SHINE_ALPHA for c in rgb]
    return rgb[0], rgb[1], rgb[2], 1.0


def render(size):
    scale = BOX / size
    rows = []
    for y in range(size):
        row = bytearray([0])  # filter type None
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    s = sample((x + (sx + 0.5) / SAMPLES) * scale, (y + (sy + 0.5) / SAMPLES) * scale)
                    for i in range(4):
                        acc[i] += s[i]
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha <= 0:
                row += bytes(4)
                continue
            row += bytes(round(255 * min(1.0, acc[i] / n / alpha)) for i in range(3))
            row.append(round(255 * alpha))
        rows.append(bytes(row))
    return png_bytes(b"".join(rows), size)


def png_bytes(raw, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = os.path.join(here, "..", "packaging", "icons")
    os.makedirs(out_dir, exist_ok=True)
    written = []
    path = os.path.join(out_dir, "scalable.svg")
    with open(path, "w", encoding="utf-8") as f:
        f.write(svg_text())
    written.append(path)
    for size in SIZES:
        path = os.path.join(out_dir, f"{size}x{size}.png")
        with open(path, "wb") as f:
            f.write(render(size))
        written.append(path)
    for path in written:
        print(os.path.relpath(path))


if __name__ == "__main__":
    main()
