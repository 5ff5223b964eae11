#!/usr/bin/env python3
"""Draws a program icon: a rounded tile in the program's colour with its initial.

Usage: make-icon.py OUT.ico "#rrggbb" LETTER
Writes 16, 32, 48 and 64 pixel images (32-bit, with alpha) into one .ico file.
"""
import struct
import sys

# 5 x 7 glyphs, one string per row, for the toolkit's initials.
GLYPHS = {
    "K": ["X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"],
    "T": ["XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."],
    "Q": [".XXX.", "X...X", "X...X", "X...X", "X.X.X", "X..X.", ".XX.X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "Z": ["XXXXX", "....X", "...X.", "..X..", ".X...", "X....", "XXXXX"],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
}


def pixel(size, x, y, colour, glyph):
    """Returns (b, g, r, a) of one pixel, y counted from the top."""
    r0, g0, b0 = colour
    radius = size // 5
    # Rounded corners: outside the quarter circles is transparent.
    cx = min(max(x, radius), size - 1 - radius)
    cy = min(max(y, radius), size - 1 - radius)
    if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius:
        return (0, 0, 0, 0)
    # Letter cell grid: 5 x 7 cells centred in the tile.
    cell = max(1, size // 10)
    left = (size - 5 * cell) // 2
    top = (size - 7 * cell) // 2
    gx, gy = (x - left) // cell, (y - top) // cell
    if 0 <= gx < 5 and 0 <= gy < 7 and x >= left and y >= top and glyph[gy][gx] == "X":
        return (255, 255, 255, 255)
    # Vertical gradient from the colour down to a darker shade.
    shade = 1.0 - 0.45 * y / max(1, size - 1)
    return (int(b0 * shade), int(g0 * shade), int(r0 * shade), 255)


def image(size, colour, glyph):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        rows.append(b"".join(bytes(pixel(size, x, y, colour, glyph)) for x in range(size)))
    mask_row = ((size + 31) // 32) * 4
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def main():
    out, colour_text, letter = sys.argv[1], sys.argv[2], sys.argv[3].upper()
    colour = tuple(int(colour_text.lstrip("#")[i:i + 2], 16) for i in (0, 2, 4))
    glyph = GLYPHS[letter]
    sizes = [16, 32, 48, 64]
    images = [image(s, colour, glyph) for s in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        data += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(out, "wb") as f:
        f.write(data + b"".join(images))


if __name__ == "__main__":
    main()
