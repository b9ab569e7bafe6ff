#!/usr/bin/env python3
"""Draws the application icon (a page with a pencil) and writes app/Rewrix.ico.

Run it again after changing the drawing; the .ico it writes is committed.
"""
import struct
import sys
from pathlib import Path

BLUE = (0x2B, 0x6C, 0xD8)
WHITE = (0xFF, 0xFF, 0xFF)
LINE = (0x9C, 0xB8, 0xE8)
PENCIL = (0xF2, 0x9E, 0x1F)
TIP = (0x40, 0x40, 0x40)


def pixel(x, y, n):
    """Colour and alpha at (x, y) of an n-by-n icon, y counted from the top."""
    u, v = (x + 0.5) / n, (y + 0.5) / n
    # Rounded square background.
    r = 0.18
    cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return None
    # Pencil across the lower right corner, drawn over the page.
    d = (u - v)  # distance along the anti-diagonal direction
    along = u + v
    if abs(d - 0.05) < 0.07 and 1.05 < along < 1.75:
        return TIP if along < 1.17 else PENCIL
    # The page with three lines of text.
    if 0.22 < u < 0.72 and 0.16 < v < 0.84:
        if 0.30 < u < 0.64 and any(abs(v - t) < 0.025 + 0.5 / n for t in (0.32, 0.46, 0.60)):
            return LINE
        return WHITE
    return BLUE


def image(n):
    rows = []
    for y in reversed(range(n)):  # bitmaps are stored bottom-up
        row = b""
        for x in range(n):
            c = pixel(x, y, n)
            row += bytes((c[2], c[1], c[0], 255)) if c else b"\0\0\0\0"
        rows.append(row)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    mask = b"\0" * (((n + 31) // 32) * 4 * n)
    return header + b"".join(rows) + mask


def main():
    sizes = (16, 32, 48)
    images = [image(n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for n, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent.parent / "app" / "Rewrix.ico"
    target.write_bytes(out + b"".join(images))


if __name__ == "__main__":
    main()
