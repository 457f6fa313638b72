#!/usr/bin/python3
"""Draws the maker's emblem (236 x 236, 24-bit), the program icon
(32 x 32, 16 colours) and the logo of the table page (410 x 140, 24-bit) as
BMP files next to this script, and the desktop icons (32 x 32 and 256 x 256)
as PNG files.

Only the standard library is used, so the pictures can be redrawn anywhere:
    /usr/bin/python3 src/resources/draw_branding.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

NAVY = (28, 52, 104)
WHITE = (255, 255, 255)
SHELL = (246, 236, 214)
YOLK = (240, 176, 32)
RING = (200, 160, 60)

# The 16 colours of the classic VGA palette, which every icon viewer knows.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def colour_at(u, v):
    """Colour of the emblem at u, v in -1..1 (v grows downward)."""
    r = (u * u + v * v) ** 0.5
    if r > 1.0:
        return WHITE
    if r > 0.93:
        return NAVY
    if r > 0.88:
        return RING
    # An egg, wider at the bottom, standing in the middle of the disc.
    a, b = 0.46, 0.62
    ex = u / (a * (1 + 0.16 * v / b))
    ey = (v - 0.02) / b
    if ex * ex + ey * ey <= 1.0:
        yx, yy = u / 0.2, (v - 0.12) / 0.2
        if yx * yx + yy * yy <= 1.0:
            return YOLK
        return SHELL
    return NAVY


def emblem(size, samples):
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / samples) / size) * 2 - 1
                    c = colour_at(u, v)
                    for i in range(3):
                        acc[i] += c[i]
            n = samples * samples
            row.append(tuple(round(a / n) for a in acc))
        pixels.append(row)
    return pixels


def bmp_header(width, height, bits, palette_size, image_size):
    offset = 14 + 40 + palette_size * 4
    file_header = struct.pack("<2sIHHI", b"BM", offset + image_size, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size,
                       3780, 3780, palette_size, 0)
    return file_header + info


def write_bmp24(path, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        body += line
    with open(path, "wb") as f:
        f.write(bmp_header(width, height, 24, 0, len(body)) + body)


def emblem_rgba(size, samples):
    """The emblem on a clear background: the disc's edge is partly clear."""
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            acc, inside = [0, 0, 0], 0
            for sy in range(samples):
                for sx in range(samples):
                    u = ((x + (sx + 0.5) / samples) / size) * 2 - 1
                    v = ((y + (sy + 0.5) / samples) / size) * 2 - 1
                    if u * u + v * v <= 1.0:
                        inside += 1
                        for i, c in enumerate(colour_at(u, v)):
                            acc[i] += c
            alpha = round(255 * inside / (samples * samples))
            rgb = tuple(round(a / inside) for a in acc) if inside else (0, 0, 0)
            row.append(rgb + (alpha,))
        pixels.append(row)
    return pixels


def write_png(path, pixels):
    """An RGBA PNG of rows of (r, g, b, a)."""
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for c in row:
            raw += bytes(c)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def nearest(colour):
    return min(range(16), key=lambda i: sum((colour[k] - PALETTE16[i][k]) ** 2 for k in range(3)))


def write_bmp4(path, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = ((width + 1) // 2 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):
        idx = [nearest(c) for c in row] + [0]
        line = bytearray((idx[i] << 4) | idx[i + 1] for i in range(0, width, 2))
        line += bytes(stride - len(line))
        body += line
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE16)
    with open(path, "wb") as f:
        f.write(bmp_header(width, height, 4, 16, len(body)) + palette + body)


# The letters of the maker's name on a 5 x 7 grid, "#" for ink.
LETTERS = {
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
}


def logo(width, height, samples):
    """The emblem at the left, the name in navy letters and a gold rule."""
    mark = emblem(height, samples)
    pixels = [[WHITE] * width for _ in range(height)]
    for y in range(height):
        for x in range(height):
            pixels[y][x] = mark[y][x]
    cell, x0, y0 = 7, height + 12, 36
    for ch in "OVALIS":
        rows = LETTERS[ch]
        for r, row in enumerate(rows):
            for c, ink in enumerate(row):
                if ink == "#":
                    for y in range(y0 + r * cell, y0 + (r + 1) * cell):
                        for x in range(x0 + c * cell, x0 + (c + 1) * cell):
                            pixels[y][x] = NAVY
        x0 += (len(rows[0]) + 1) * cell
    for y in range(y0 + 7 * cell + 12, y0 + 7 * cell + 18):
        for x in range(height + 12, width - 12):
            pixels[y][x] = RING
    return pixels


if __name__ == "__main__":
    # The desktop icons: the program icon's 16 colours at 32 x 32, and a
    # smooth rendering of the same emblem at 256 x 256.
    small = emblem_rgba(32, 1)
    write_png(os.path.join(HERE, "icon-32.png"),
              [[PALETTE16[nearest(c[:3])] + (c[3],) for c in row] for row in small])
    write_png(os.path.join(HERE, "icon-256.png"), emblem_rgba(256, 4))
    write_bmp24(os.path.join(HERE, "logo.bmp"), logo(410, 140, 3))
    write_bmp24(os.path.join(HERE, "emblem.bmp"), emblem(236, 3))
    write_bmp4(os.path.join(HERE, "icon.bmp"), emblem(32, 1))
