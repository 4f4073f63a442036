#!/usr/bin/env python3
"""Draws the game's application icon: a scalable SVG and PNGs at the sizes desktops look for.

Both come from one list of filled polygons on a 256-unit square (a car leaving a ramp under a
coin), so the pictures agree at every size. The PNGs are rasterised here, with 4x4 samples a pixel,
and written without metadata, so the output is the same byte for byte on every run.

    python3 tools/icons/make_icons.py            # write packaging/linux/icons/
    python3 tools/icons/make_icons.py --check    # exit 1 when a committed file is out of date
"""

import argparse
import math
import struct
import sys
import zlib
from pathlib import Path

ICON_NAME = "com.stuntline.game"
PNG_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
UNITS = 256.0
SAMPLES = 4  # per pixel along each axis

# name: (r, g, b)
COLOURS = {
    "sky": (0x2b, 0x8c, 0xee),
    "sky_low": (0x7c, 0xc4, 0xf7),
    "hill": (0x3f, 0xb5, 0x4a),
    "road": (0x3a, 0x3f, 0x4a),
    "kerb": (0xf4, 0xf4, 0xf4),
    "stripe": (0xff, 0xd3, 0x3b),
    "coin_rim": (0xe0, 0x9a, 0x00),
    "coin": (0xff, 0xcc, 0x33),
    "coin_mark": (0xe0, 0x9a, 0x00),
    "body": (0xe5, 0x39, 0x35),
    "window": (0xcf, 0xec, 0xff),
    "tyre": (0x1d, 0x1f, 0x24),
    "hub": (0xc8, 0xcc, 0xd2),
}


def circle(cx, cy, r, steps=48):
    return [(cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
            for i in range(steps)]


def rounded_square(x0, y0, x1, y1, r, steps=12):
    points = []
    for cx, cy, start in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(start + 90 * i / steps)
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return points


def rotated(points, cx, cy, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in points]


def shapes():
    """The picture, back to front: (colour, polygon). Everything is clipped to the first shape."""
    tile = rounded_square(8, 8, 248, 248, 44)
    out = [("sky", tile),
           ("sky_low", [(0, 150), (256, 120), (256, 256), (0, 256)]),
           ("hill", [(0, 210), (70, 188), (150, 196), (256, 170), (256, 256), (0, 256)]),
           # The ramp: a road rising to the right, its kerb and centre stripes.
           ("road", [(0, 222), (132, 160), (146, 160), (146, 176), (0, 256)]),
           ("kerb", [(0, 214), (132, 152), (146, 152), (146, 160), (132, 160), (0, 222)])]
    for t in (0.12, 0.42, 0.72):
        x0, x1 = 146 * t, 146 * t + 24
        y = lambda x: 239 - 0.5 * x
        out.append(("stripe", [(x0, y(x0) - 3), (x1, y(x1) - 3), (x1, y(x1) + 3), (x0, y(x0) + 3)]))
    # The coin over the gap.
    out += [("coin_rim", circle(188, 70, 36)), ("coin", circle(188, 70, 28)),
            ("coin_mark", [(182, 50), (194, 50), (194, 90), (182, 90)])]
    # The car in the air past the lip, nose up.
    car = [
        ("body", [(96, 118), (120, 100), (150, 98), (172, 114), (184, 116), (186, 134), (92, 136)]),
        ("window", [(112, 116), (124, 104), (136, 104), (136, 116)]),
        ("window", [(142, 104), (150, 104), (164, 116), (142, 116)]),
        ("tyre", circle(114, 138, 15)), ("hub", circle(114, 138, 6)),
        ("tyre", circle(166, 138, 15)), ("hub", circle(166, 138, 6)),
    ]
    out += [(colour, rotated(points, 140, 120, -14)) for colour, points in car]
    return out


def spans(polygon, y):
    """The x ranges inside `polygon` (even-odd) on the horizontal line at height `y`."""
    xs = []
    n = len(polygon)
    for i in range(n):
        (x0, y0), (x1, y1) = polygon[i], polygon[(i + 1) % n]
        if (y0 <= y < y1) or (y1 <= y < y0):
            xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
    xs.sort()
    return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]


def rasterise(size):
    """RGBA bytes of the icon at size x size pixels."""
    picture = shapes()
    palette = [(0, 0, 0, 0)] + [COLOURS[c] + (255,) for c, _ in picture]
    n = size * SAMPLES
    scale = n / UNITS
    grid = [bytearray(n) for _ in range(n)]
    clip = [(x * scale, y * scale) for x, y in picture[0][1]]
    for index, (_, polygon) in enumerate(picture, start=1):
        scaled = [(x * scale, y * scale) for x, y in polygon]
        for row in range(n):
            y = row + 0.5
            limits = spans(clip, y)
            if not limits:
                continue
            lo, hi = limits[0]
            for x0, x1 in spans(scaled, y):
                a = max(int(math.ceil(max(x0, lo) - 0.5)), 0)
                b = min(int(math.ceil(min(x1, hi) - 0.5)), n)
                if b > a:
                    grid[row][a:b] = bytes([index]) * (b - a)
    out = bytearray()
    area = SAMPLES * SAMPLES
    for py in range(size):
        rows = grid[py * SAMPLES:(py + 1) * SAMPLES]
        line = bytearray([0])  # PNG filter: none
        for px in range(size):
            a, b = px * SAMPLES, (px + 1) * SAMPLES
            block = b"".join(bytes(r[a:b]) for r in rows)
            if block.count(block[0]) == area:
                line += bytes(palette[block[0]])
                continue
            r = g = bl = alpha = 0
            for i in block:
                cr, cg, cb, ca = palette[i]
                r, g, bl, alpha = r + cr * ca, g + cg * ca, bl + cb * ca, alpha + ca
            if alpha == 0:
                line += bytes(4)
            else:
                line += bytes((round(r / alpha), round(g / alpha), round(bl / alpha), round(alpha / area)))
        out += line
    return bytes(out)


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def svg():
    picture = shapes()
    def path(points):
        return "M" + " L".join(f"{x:.2f} {y:.2f}" for x, y in points) + " Z"
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
             f'  <clipPath id="tile"><path d="{path(picture[0][1])}"/></clipPath>',
             '  <g clip-path="url(#tile)">']
    for colour, points in picture:
        r, g, b = COLOURS[colour]
        lines.append(f'    <path fill="#{r:02x}{g:02x}{b:02x}" d="{path(points)}"/>')
    lines += ["  </g>", "</svg>", ""]
    return "\n".join(lines).encode()


def outputs():
    files = {Path("scalable/apps") / f"{ICON_NAME}.svg": svg()}
    for size in PNG_SIZES:
        files[Path(f"{size}x{size}/apps") / f"{ICON_NAME}.png"] = png(size, rasterise(size))
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed files instead of writing")
    parser.add_argument("--out", type=Path, default=Path(__file__).resolve().parents[2] / "packaging/linux/icons",
                        help="the hicolor-style folder to write (default: packaging/linux/icons)")
    args = parser.parse_args()
    stale = []
    for name, data in outputs().items():
        target = args.out / name
        if args.check:
            if not target.is_file() or target.read_bytes() != data:
                stale.append(str(target))
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
    if stale:
        print("out of date (run tools/icons/make_icons.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
