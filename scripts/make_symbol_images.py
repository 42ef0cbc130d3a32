#!/usr/bin/env python3
"""Writes the small bitmap symbol images the tests draw (core/tests/render/data/custom_symbols/).

BMP files of 1, 4, 8 and 24 bits per pixel and a PNG with transparency, drawn from simple
shapes, white where the symbol is empty. Pure Python (struct, zlib): no imaging library.
"""
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255)


def bmp(path, width, height, bits, pixel, palette=None):
    """pixel(x, y) gives an (r, g, b) colour (24 bits) or a palette index; y from the top."""
    colours = {1: 2, 4: 16, 8: 256}.get(bits, 0)
    stride = ((width * bits + 31) // 32) * 4
    rows = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray(stride)
        for x in range(width):
            v = pixel(x, y)
            if bits == 24:
                r, g, b = v
                row[3 * x:3 * x + 3] = bytes([b, g, r])
            elif bits == 8:
                row[x] = v
            elif bits == 4:
                row[x // 2] |= v << (0 if x % 2 else 4)
            elif bits == 1:
                row[x // 8] |= v << (7 - x % 8)
        rows += row
    table = bytearray()
    for i in range(colours):
        r, g, b = palette[i] if palette and i < len(palette) else (0, 0, 0)
        table += bytes([b, g, r, 0])
    offset = 54 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 2835, 2835, colours, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + rows)


def png(path, width, height, pixel):
    """pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw))) +
                chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "core/tests/render/data/custom_symbols"
    os.makedirs(os.path.join(out, "Sub"), exist_ok=True)
    # A pin, 20 x 10, 8 bits: a red head and a black needle on white.
    pal = [WHITE, (0, 0, 0), (220, 0, 0)] + [(i, i, i) for i in range(3, 256)]
    def pin(x, y):
        if (x - 5) ** 2 + (y - 5) ** 2 <= 16:
            return 2
        if 9 <= x <= 19 and 4 <= y <= 5:
            return 1
        return 0
    bmp(os.path.join(out, "pin.bmp"), 20, 10, 8, pin, pal)
    # A star, 16 x 16, 1 bit: black on white.
    def star(x, y):
        cx, cy = x - 7.5, y - 7.5
        return 0 if abs(cx) + abs(cy) < 5 or abs(cx) < 1.5 or abs(cy) < 1.5 else 1
    bmp(os.path.join(out, "star.bmp"), 16, 16, 1, star, [(0, 0, 0), WHITE])
    # A flag, 12 x 12, 4 bits: blue and yellow halves on a black pole.
    def flag(x, y):
        if x == 1:
            return 1
        if 2 <= x <= 10 and 1 <= y <= 7:
            return 2 if y < 4 else 3
        return 0
    bmp(os.path.join(out, "flag.bmp"), 12, 12, 4, flag, [WHITE, (0, 0, 0), (0, 0, 200), (240, 220, 0)])
    # A photo-like 24-bit picture, 30 x 15 (read through the image layer, proportions kept).
    bmp(os.path.join(out, "photo.bmp"), 30, 15, 24, lambda x, y: (8 * x, 16 * y, 128))
    # A PNG with transparency, 40 x 20: a green ellipse.
    def ellipse(x, y):
        inside = ((x - 19.5) / 19) ** 2 + ((y - 9.5) / 9) ** 2 <= 1
        return (0, 150, 0, 255) if inside else (0, 0, 0, 0)
    png(os.path.join(out, "ellipse.png"), 40, 20, ellipse)
    # The same name in a subfolder, drawn in blue.
    pal2 = [WHITE, (0, 0, 0), (0, 0, 220)] + [(i, i, i) for i in range(3, 256)]
    bmp(os.path.join(out, "Sub", "pin.bmp"), 20, 10, 8, pin, pal2)
    for root, _, files in os.walk(out):
        for f in sorted(files):
            print(os.path.join(root, f), os.path.getsize(os.path.join(root, f)))


if __name__ == "__main__":
    main()
