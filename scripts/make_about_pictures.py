#!/usr/bin/env python3
"""Draws the splash and About pictures of the resource file from our own shapes: a globe
with its graticule, two land masses and a map pin, and the product name "Corvane" in a
block letter face defined below. Writes platform/resources/texts/93_about_pictures.txt:

  9054 / 9053  the splash (660 x 330) and the About logo (100 x 100) for displays of 16
               bits and more: the sky behind the globe shades from top to bottom;
  9050 / 9052  the same for 4- and 8-bit displays: flat colours only;
  9049 / 9051  the same for displays below 3 bits: black and white.

The splash keeps its bottom band (y 280 and below) white: the program writes its texts
there in black. Run from the repository root; commit the result."""
import sys

SPLASH_W, SPLASH_H = 660, 330
LOGO = 100

# The block letters of the name: 5 x 7 cells, '#' set.
GLYPHS = {
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'o': ['.....', '.....', '.###.', '#...#', '#...#', '#...#', '.###.'],
    'r': ['.....', '.....', '#.##.', '##..#', '#....', '#....', '#....'],
    'v': ['.....', '.....', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    'a': ['.....', '.....', '.###.', '....#', '.####', '#...#', '.####'],
    'n': ['.....', '.....', '#.##.', '##..#', '#...#', '#...#', '#...#'],
    'e': ['.....', '.....', '.###.', '#...#', '#####', '#....', '.###.'],
}

WHITE, BLACK = 0xFFFFFF, 0x000000
NIGHT, SEA, SEA_DARK, LAND, LAND_DARK = 0x0B2545, 0x1F6FB2, 0x174F80, 0x3C9A4A, 0x2B7036
GRID, PIN, PIN_DARK, GOLD = 0xCFE3F3, 0xD8342C, 0x8E1E19, 0xE0B43A


class Picture:
    def __init__(self, width, height, colour):
        self.w, self.h = width, height
        self.px = [[colour] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = colour

    def disc(self, cx, cy, r, colour, clip=None):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r and (clip is None or clip(x, y)):
                    self.set(x, y, colour)

    def polygon(self, points, colour, clip=None):
        """Even-odd fill at pixel centres."""
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
                if (y1 <= yc < y2) or (y2 <= yc < y1):
                    xs.append(x1 + (yc - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(a + 0.5), int(b + 0.5)):
                    if clip is None or clip(x, y):
                        self.set(x, y, colour)

    def text(self, word, x, y, scale, colour):
        for ch in word:
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, cell in enumerate(line):
                    if cell == '#':
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
            x += 6 * scale


def globe(p, cx, cy, r):
    """The globe: sea, two land masses, the graticule clipped to the disc, and a pin."""
    inside = lambda x, y: (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= (r - 1) ** 2
    p.disc(cx, cy, r + max(1, r // 30), SEA_DARK)
    p.disc(cx, cy, r, SEA)
    s = r / 100.0
    land = [[(-70, -40), (-30, -75), (10, -60), (5, -20), (-20, 5), (-45, 35), (-75, 10)],
            [(25, 10), (70, -15), (95, 20), (60, 70), (30, 55), (15, 30)]]
    for shape in land:
        pts = [(cx + dx * s, cy + dy * s) for dx, dy in shape]
        p.polygon([(x + 2 * s, y + 2 * s) for x, y in pts], LAND_DARK, inside)
        p.polygon(pts, LAND, inside)
    # Parallels at every 30 degrees of the disc's height, meridians as ellipses.
    for k in (-2, -1, 0, 1, 2):
        yy = int(cy + k * r / 3)
        for x in range(int(cx - r), int(cx + r) + 1):
            if inside(x, yy):
                p.set(x, yy, GRID)
    for k in (0.0, 0.5, 0.87):
        a = r * k
        for y in range(int(cy - r), int(cy + r) + 1):
            t = (y + 0.5 - cy) / r
            if abs(t) > 1:
                continue
            half = a * (1 - t * t) ** 0.5
            for x in {int(cx + half), int(cx - half)}:
                if inside(x, y):
                    p.set(x, y, GRID)
    # The pin on the second land mass: a drop with its point down and a white eye.
    px, py, pr = cx + 45 * s, cy + 5 * s, 16 * s
    p.polygon([(px - pr * 0.8, py + pr * 0.3), (px + pr * 0.8, py + pr * 0.3), (px, py + pr * 2.2)], PIN_DARK)
    p.disc(px, py, pr, PIN_DARK)
    p.polygon([(px - pr * 0.65, py + pr * 0.3), (px + pr * 0.65, py + pr * 0.3), (px, py + pr * 1.9)], PIN)
    p.disc(px, py, pr * 0.85, PIN)
    p.disc(px, py, pr * 0.35, WHITE)


def splash(shaded):
    p = Picture(SPLASH_W, SPLASH_H, NIGHT)
    if shaded:
        top, bottom = (0x0B, 0x25, 0x45), (0x1B, 0x4F, 0x86)
        for y in range(280):
            t = (y // 10) / 27.0  # 28 bands of ten rows
            c = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
            p.rect(0, y, SPLASH_W, y + 1, (c[0] << 16) | (c[1] << 8) | c[2])
    p.rect(0, 280, SPLASH_W, SPLASH_H, WHITE)
    p.rect(0, 276, SPLASH_W, 280, GOLD)
    globe(p, 165, 140, 112)
    p.text('Corvane', 339, 96, 7, WHITE)
    p.rect(339, 160, 339 + 41 * 7, 164, GOLD)
    return p


def logo(shaded):
    p = Picture(LOGO, LOGO, WHITE)
    globe(p, 50, 50, 44)
    return p


def black_and_white(p):
    """Below 3 bits a pixel: light colours white, dark ones black."""
    q = Picture(p.w, p.h, WHITE)
    for y in range(p.h):
        for x in range(p.w):
            c = p.px[y][x]
            lum = 0.299 * (c >> 16) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF)
            q.px[y][x] = WHITE if lum >= 128 else BLACK
    return q


LETTERS = '.#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+*=%&@$'


def block(ident, p):
    colours = sorted({c for row in p.px for c in row})
    if len(colours) > 64:
        sys.exit(f'bitmap {ident}: {len(colours)} colours, 64 at most')
    letter = {c: LETTERS[i] for i, c in enumerate(colours)}
    lines = [f'[bitmap {ident}]', f'size {p.w} {p.h}']
    lines += [f'colour {letter[c]} {c:06X}' for c in colours]
    lines += ['pixels ' + ''.join(letter[c] for c in row) for row in p.px]
    lines.append('[end]')
    return lines


def main():
    out = ['# Generated by scripts/make_about_pictures.py: do not edit.',
           '# The splash pictures (9049 below 3 bits a pixel, 9050 below 9, 9054 otherwise) and',
           '# the About logos (9051, 9052, 9053 by the same thresholds).']
    pictures = [(9049, black_and_white(splash(False))), (9050, splash(False)), (9054, splash(True)),
                (9051, black_and_white(logo(False))), (9052, logo(False)), (9053, logo(True))]
    for ident, p in pictures:
        out += block(ident, p)
        out.append('')
    path = sys.argv[1] if len(sys.argv) > 1 else 'platform/resources/texts/93_about_pictures.txt'
    with open(path, 'w') as f:
        f.write('\n'.join(out))
    # A picture to look at beside the text (not committed): PPM of the true-colour splash.
    if len(sys.argv) > 2:
        with open(sys.argv[2], 'wb') as f:
            p = pictures[2][1]
            f.write(f'P6 {p.w} {p.h} 255\n'.encode())
            f.write(bytes(v for row in p.px for c in row for v in ((c >> 16), (c >> 8) & 0xFF, c & 0xFF)))


if __name__ == '__main__':
    main()
