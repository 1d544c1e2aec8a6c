#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's pictures: the header, panel and strip backgrounds, the
print button's glyph and the program icon at 16 and 32 px. The larger icons
and the Windows icon come from zorvel.svg, drawn on the same grid, through
make_icons.sh, which runs after this.

Standard library only, and deterministic: running it again gives the same
bytes, so the committed pictures can always be regenerated and compared.

    python3 resources/make_pictures.py [output folder]
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- file writers


def _png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_bmp_palette(path, width, height, indices, palette):
    """An uncompressed 8-bit palette BMP; `indices` is a list of rows of palette
    indices, top row first. The window shows these behind every panel: the
    build turns them into ready 32-bit pixels (embed_pictures.py), which the
    program shows without decoding anything; decoding a compressed PNG of them
    was a tenth of the program's start."""
    stride = (width + 3) // 4 * 4
    pixels = b"".join(bytes(row) + bytes(stride - width) for row in reversed(indices))
    colours = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + 40 + len(colours)
    dots_per_metre = 3780  # 96 dpi
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack(
        "<IiiHHIIiiII",
        40, width, height, 1, 8, 0, len(pixels),
        dots_per_metre, dots_per_metre, len(palette), len(palette),
    )
    with open(path, "wb") as f:
        f.write(header + info + colours + pixels)


def write_png_rgba(path, width, height, pixels):
    """A 32-bit RGBA PNG; `pixels` is a list of rows of (r, g, b, a)."""
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)
    png = b"\x89PNG\r\n\x1a\n"
    png += _png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += _png_chunk(b"IDAT", zlib.compress(raw, 9))
    png += _png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ------------------------------------------------------------ textured surface


def _hash(ix, iy, seed):
    h = (ix * 374761393 + iy * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def _value_noise_field(width, height, cell, seed, ox, oy):
    cols = (width + ox) // cell + 2
    rows = (height + oy) // cell + 2
    lattice = [[_hash(i, j, seed) for i in range(cols + 1)] for j in range(rows + 1)]
    field = []
    for y in range(height):
        fy = (y + oy) / cell
        j = int(fy)
        ty = fy - j
        ty = ty * ty * (3 - 2 * ty)
        row0, row1 = lattice[j], lattice[j + 1]
        line = []
        for x in range(width):
            fx = (x + ox) / cell
            i = int(fx)
            tx = fx - i
            tx = tx * tx * (3 - 2 * tx)
            a = row0[i] + (row0[i + 1] - row0[i]) * tx
            b = row1[i] + (row1[i + 1] - row1[i]) * tx
            line.append(a + (b - a) * ty)
        field.append(line)
    return field


# One light, whitish-grey stone-like surface. Each picture is cut from its own
# place of the same endless surface, so they all look alike.
SURFACE_OCTAVES = ((48, 9.0), (16, 6.0), (5, 4.0), (2, 3.0))
SURFACE_BASE = 214


def surface(width, height, ox, oy):
    fields = [
        (_value_noise_field(width, height, cell, seed + 11, ox, oy), amp)
        for seed, (cell, amp) in enumerate(SURFACE_OCTAVES)
    ]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = SURFACE_BASE
            for field, amp in fields:
                v += (field[y][x] - 0.5) * 2 * amp
            row.append(max(0, min(255, int(round(v)))))
        rows.append(row)
    return rows


def surface_palette():
    # A grey ramp with a slight warm cast: entry v is the grey of lightness v.
    return [(min(255, v + 3), min(255, v + 1), max(0, v - 3)) for v in range(256)]


# ------------------------------------------------------------------ the glyph

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
LIGHT = (192, 192, 192, 255)
DARK = (128, 128, 128, 255)
LINE = (150, 150, 150, 255)
GREEN = (0, 176, 0, 255)
CLEAR = (0, 0, 0, 0)


def _rect(pixels, x0, y0, x1, y1, fill, outline=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            pixels[y][x] = outline if (edge and outline) else fill


def _hline(pixels, x0, x1, y, colour):
    for x in range(x0, x1 + 1):
        pixels[y][x] = colour


def print_glyph():
    """A printer with a sheet of paper, 24 x 23, on a transparent ground."""
    w, h = 24, 23
    p = [[CLEAR] * w for _ in range(h)]
    # The sheet waiting at the back.
    _rect(p, 6, 0, 17, 9, WHITE, BLACK)
    _hline(p, 8, 15, 2, LINE)
    _hline(p, 8, 13, 4, LINE)
    _hline(p, 8, 15, 6, LINE)
    # The body, lit from the top left.
    _rect(p, 1, 8, 22, 17, LIGHT, BLACK)
    _hline(p, 2, 21, 9, WHITE)
    for y in range(9, 17):
        p[y][2] = WHITE
        p[y][21] = DARK
    _hline(p, 2, 21, 16, DARK)
    p[10][18] = p[10][19] = GREEN
    # The slot and the printed sheet coming out of it.
    _hline(p, 4, 19, 12, BLACK)
    _hline(p, 4, 19, 13, DARK)
    _rect(p, 5, 13, 18, 22, WHITE, BLACK)
    _hline(p, 7, 16, 16, LINE)
    _hline(p, 7, 14, 18, LINE)
    _hline(p, 7, 16, 20, LINE)
    return p


# -------------------------------------------------------------------- the icon

BONE = (239, 230, 207)
BONE_SHADE = (205, 190, 160)
OUTLINE = (90, 60, 40)
HOLLOW = (60, 36, 26)


def _circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def _round_rect(px, py, x0, y0, x1, y1, r):
    qx = abs(px - (x0 + x1) / 2) - ((x1 - x0) / 2 - r)
    qy = abs(py - (y0 + y1) / 2) - ((y1 - y0) / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def _triangle(px, py, a, b, c):
    def side(p, q):
        return (px - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (py - q[1])

    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def _skull_colour(x, y, stroke):
    """Colour of the skull at a point of the 32 x 32 design grid, or None."""
    d = min(_circle(x, y, 16, 13.5, 12.5), _round_rect(x, y, 8.5, 16, 23.5, 30, 3.5))
    if d > 0:
        return None
    if d > -stroke:
        return OUTLINE
    if _circle(x, y, 11, 15.5, 3.6) < 0 or _circle(x, y, 21, 15.5, 3.6) < 0:
        return HOLLOW
    if _triangle(x, y, (16, 19), (14, 23), (18, 23)):
        return HOLLOW
    if 25 <= y <= 29 and 11 <= x <= 21:
        if abs(y - 27) < 0.7 or any(abs(x - tx) < 0.6 for tx in (13, 16, 19)):
            return OUTLINE
    # A soft shadow on the right makes the cranium round.
    return BONE_SHADE if _circle(x, y, 13, 10, 13) > 0 else BONE


def program_icon(size):
    scale = 32 / size
    stroke = 1.3 * scale  # keep the outline near one pixel at both sizes
    sub = 4
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = n = 0
            for sy in range(sub):
                for sx in range(sub):
                    x = (px + (sx + 0.5) / sub) * scale
                    y = (py + (sy + 0.5) / sub) * scale
                    c = _skull_colour(x, y, stroke)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        n += 1
            if n:
                row.append((r // n, g // n, b // n, 255 * n // (sub * sub)))
            else:
                row.append(CLEAR)
        pixels.append(row)
    return pixels


# ------------------------------------------------------------------------ main


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    palette = surface_palette()
    # Sizes of the boxes the window shows them in at its designed size: header
    # 600 x 65, panel client area 598 x 391, result strip 600 x 43. The window
    # stretches each picture to its box; at these sizes the first frame
    # scales none of them.
    for name, w, h, ox, oy in (
        ("header.bmp", 600, 65, 0, 0),
        ("panel.bmp", 598, 391, 0, 80),
        ("strip.bmp", 600, 43, 0, 500),
    ):
        write_bmp_palette(os.path.join(out, name), w, h, surface(w, h, ox, oy), palette)
    write_png_rgba(os.path.join(out, "print.png"), 24, 23, print_glyph())
    icons = {size: program_icon(size) for size in (32, 16)}
    for size, pixels in icons.items():
        write_png_rgba(os.path.join(out, f"zorvel-{size}.png"), size, size, pixels)


if __name__ == "__main__":
    main()
