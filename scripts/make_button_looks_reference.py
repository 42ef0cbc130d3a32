#!/usr/bin/env python3
"""Draws the reference pictures of the built-in buttons: every icon of scripts/button_icons.txt
in the five button states (rows: normal, pressed, disabled, checked, checked and disabled),
small (24 x 22) and large (32 x 30), on a green ground, each button at
(1 + icon * (W + 2), 1 + row * (H + 2)). Worked out here from the pictures alone, as the
buttons are to look: frame rings and faces by look, icon looks (the checked ground
dithered white on face, the disabled ones embossed: dark pixels as shadow with a highlight
one pixel to their right, the rest face), the icon one pixel down and right when pressed or
checked. Writes core/tests/menus/data/button_looks_small.png and _large.png (run from the
repository root; look at them; commit them)."""
import os
import struct
import sys
import zlib

# The icon pictures and their palette come from the script that writes them.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_button_icons as icons_mod  # noqa: E402

FACE, LIGHT, SHADE, TEXT, WHITE = 0xC0C0C0, 0xFFFFFF, 0x808080, 0x000000, 0xFFFFFF
GROUND, BACK = 0xC0C0C0, 0x00FF00
DARK = {0x000000, 0x808080, 0x000080, 0x800000}
STATES = [2, 3, 4, 11, 13]


def dither(x, y):
    return FACE if (x + y) % 2 == 0 else WHITE


def cells(large):
    """Every icon as rows of colours (18 x 16 or 26 x 24)."""
    out = []
    for _, icons in icons_mod.read('scripts/button_icons.txt'):
        for _, rows in icons:
            if large:
                rows = [''.join(rows[y * 2 // 3][x * 2 // 3] for x in range(26)) for y in range(24)]
            out.append([[icons_mod.PALETTE[c] for c in r] for r in rows])
    return out


def icon_look(cell, row):
    """The cell in one of the four looks (0 normal, 1 checked, 2 disabled, 3 both)."""
    h, w = len(cell), len(cell[0])
    if row < 2:
        return [[(cell[y][x] if cell[y][x] != GROUND else (FACE if row == 0 else dither(x, y)))
                 for x in range(w)] for y in range(h)]
    out = [[FACE] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if cell[y][x] in DARK and x + 1 < w:
                out[y][x + 1] = LIGHT
    for y in range(h):
        out[y][0] = FACE
        for x in range(w):
            if cell[y][x] in DARK:
                out[y][x] = SHADE
    return out


def frame(W, H, look):
    pressed = look in (1, 3)
    f = [[FACE] * W for _ in range(H)]
    if look >= 2:
        f = [[dither(x, y) for x in range(W)] for y in range(H)]

    def ring(l, t, r, b, a, c):
        for x in range(l, r + 1):
            f[t][x] = a
            f[b][x] = c
        for y in range(t, b + 1):
            f[y][l] = a
            f[y][r] = c
        f[t][r] = c
        f[b][l] = c
    ring(0, 0, W - 1, H - 1, TEXT if pressed else LIGHT, LIGHT if pressed else TEXT)
    ring(1, 1, W - 2, H - 2, SHADE if pressed else FACE, FACE if pressed else SHADE)
    return f


def picture(large):
    W, H = (32, 30) if large else (24, 22)
    all_cells = cells(large)
    width = 1 + len(all_cells) * (W + 2)
    height = 1 + len(STATES) * (H + 2)
    img = [[BACK] * width for _ in range(height)]
    for r, state in enumerate(STATES):
        look = {2: 0, 3: 1, 4: 0, 11: 3, 13: 3}[state]
        row = {2: 0, 3: 0, 4: 2, 11: 1, 13: 3}[state]
        shift = state & 1
        for i, cell in enumerate(all_cells):
            x0, y0 = 1 + i * (W + 2), 1 + r * (H + 2)
            f = frame(W, H, look)
            for y in range(H):
                for x in range(W):
                    img[y0 + y][x0 + x] = f[y][x]
            ic = icon_look(cell, row)
            for y in range(H - 6):
                for x in range(W - 6):
                    img[y0 + 3 + shift + y][x0 + 3 + shift + x] = ic[y][x]
    return img


def write_png(path, img):
    raw = b''.join(b'\0' + b''.join(struct.pack('>I', p)[1:] for p in row) for row in img)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', len(img[0]), len(img), 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


def main():
    import os
    os.makedirs('core/tests/menus/data', exist_ok=True)
    write_png('core/tests/menus/data/button_looks_small.png', picture(False))
    write_png('core/tests/menus/data/button_looks_large.png', picture(True))


if __name__ == '__main__':
    main()
