#!/usr/bin/env python3
"""Golden bytes of the 72 map-file record codes, laid out field by field from the record
layout tables (not by the program's writer). Prints the C++ table that
core/tests/tables/map_record_golden_test.cpp holds; rerun and paste when the values change.

Every record belongs to a leaf whose base point is (1000, 2000) in a file with Z/M
support, whose pen, brush and symbol tables hold the styles below at index 1 (and the
bitmap symbol at symbol index 2), and whose font-name table holds the font name at 1 and
the bitmap file name at 2."""
import struct

SIZES = [0x0A,0x0E,0x15,0x0E,0x16,0x1B,0xA2,0xA6,0xAB,0x1A,0x2A,0x2F,0xA5,0xA9,0xB5,0xA7,0xB5,0xD9,
         0x0F,0x17,0x23,0x13,0x1F,0x2B,0x0F,0x17,0x23,0x4F,0x57,0x63,0x9C,0xA4,0xA9,0xA0,0xA8,0xAD,
         0xA4,0xA8,0xAD,0x16,0x1A,0x39,0x0D,0x11,0x37,0xA5,0xA9,0xB5,0xA4,0xA8,0xAD,0xB2,0xB6,0xDC,
         0xBD,0xBD,0xF4,0x2B,0x2F,0x55,0xC8,0xCC,0xD8,0xC7,0xCB,0xD0,0xD3,0xD7,0xFD,0xC2,0xC2,0xF9]
LEAF = (1000, 2000)
ROW = 263
DATA = 2568
MBR = (900, 1850, 1100, 2150)          # centre (1000, 2000): the record's own base point too
ELLIPSE = (950, 1900, 1050, 2100)
PEN6 = bytes([3, 2, 0, 0x12, 0x34, 0x56])
BRUSH8 = bytes([2, 0, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF])
SYMBOL8 = bytes([0x23, 0, 0x0C, 0, 0, 0xFF, 0, 0])
BITMAP_SYMBOL8 = bytes([0, 0, 0x0C, 0, 0, 0xFF, 0, 0])  # a bitmap symbol has no shape
FONT8 = bytes([1, 0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF])
NAME32 = b"Courier New".ljust(32, b"\0")
BITMAP32 = b"PIN1-32.BMP".ljust(32, b"\0")


class Rec:
    def __init__(self, code):
        self.code = code
        self.b = bytearray(SIZES[code - 1] & 0x7F)
        self.b[0] = code
        struct.pack_into('<I', self.b, 1, ROW)
        self.v = (code - 1) % 3

    def u8(self, at, v): self.b[at] = v
    def u16(self, at, v): struct.pack_into('<H', self.b, at, v)
    def i16(self, at, v): struct.pack_into('<h', self.b, at, v)
    def u32(self, at, v): struct.pack_into('<I', self.b, at, v)
    def f64(self, at, v): struct.pack_into('<d', self.b, at, v)
    def raw(self, at, data): self.b[at:at + len(data)] = data
    def pt(self, at, p): struct.pack_into('<ii', self.b, at, *p)
    def cpt(self, at, p, base): struct.pack_into('<hh', self.b, at, p[0] - base[0], p[1] - base[1])
    # point / rectangle in the variant's form; returns the offset after it
    def p(self, at, p, base=LEAF):
        if self.v == 0:
            self.cpt(at, p, base); return at + 4
        self.pt(at, p); return at + 8
    def r(self, at, r, base=LEAF):
        at = self.p(at, r[:2], base)
        return self.p(at, r[2:], base)
    def pen(self, at):
        if self.v == 2: self.raw(at, PEN6); return at + 6
        self.u8(at, 1); return at + 1
    def brush(self, at):
        if self.v == 2: self.raw(at, BRUSH8); return at + 8
        self.u8(at, 1); return at + 1
    def symbol(self, at, packed=SYMBOL8, index=1):
        if self.v == 2: self.raw(at, packed); return at + 8
        self.u8(at, index); return at + 1
    def name(self, at, data=NAME32):
        if self.v == 2: self.raw(at, data); return at + 32
        self.u8(at, 1 if data == NAME32 else 2); return at + 1


def own_base(r, at):
    if r.v == 0: r.pt(at, (1000, 2000))


def build(code):
    r = Rec(code)
    v = r.v
    fam = code - v
    C = (1000, 2000)
    if fam == 1:
        at = r.p(5, (1010, 1990)); r.symbol(at); mbr = (1010, 1990, 1010, 1990)
    elif fam == 4:
        at = r.p(5, (990, 2010)); at = r.p(at, (1030, 1980)); r.pen(at); mbr = (990, 1980, 1030, 2010)
    elif fam == 7:
        r.u32(5, DATA); r.u32(9, 0x80000010 if v == 0 else 0x80000020)  # smoothed, 4 nodes
        if v == 0:
            r.cpt(13, (1005, 1995), C); own_base(r, 17); r.r(25, MBR, C); r.pen(33)
        else:
            r.pt(13, (1005, 1995)); r.r(21, MBR); r.pen(37)
        mbr = MBR
    elif fam == 10:
        r.i16(5, 900); r.i16(7, 1800)
        at = r.r(9, ELLIPSE); at = r.r(at, MBR); r.pen(at); mbr = MBR
    elif fam in (13, 46, 37, 49):
        brush = fam in (13, 46)
        r.u32(5, DATA); r.u32(9, 0x30 + 4 * 2 * (0 if fam in (46, 49) else 0)); r.i16(13, 2)
        if v == 0:
            r.cpt(15, (1005, 1995), C); own_base(r, 19); at = r.r(27, MBR, C)
        else:
            r.pt(15, (1005, 1995)); at = r.r(23, MBR)
        at = r.pen(at)
        if brush: r.brush(at)
        mbr = MBR
    elif fam == 16:
        r.u32(5, DATA)
        r.u32(9, 12 | (0x20 << 24))  # 12 bytes of text, a simple label line
        r.i16(13, 450); r.raw(15, FONT8)
        if v == 0:
            r.cpt(23, (1200, 2300), LEAF); r.u16(27, 40); r.u8(29, 1); r.r(30, MBR); r.pen(38)
        else:
            r.pt(23, (1200, 2300)); r.u32(31, 40)
            at = r.name(35)
            at = r.r(at, MBR); r.pen(at)
        mbr = (900, 1850, 1200, 2300)
    elif fam in (19, 25):
        at = r.r(5, MBR); at = r.pen(at); r.brush(at); mbr = MBR
    elif fam == 22:
        if v == 0:
            r.u16(5, 30); r.u16(7, 40); at = 9
        else:
            r.u32(5, 30); r.u32(9, 40); at = 13
        at = r.r(at, MBR); at = r.pen(at); r.brush(at); mbr = MBR
    elif fam == 28:
        r.u32(5, 1); r.raw(9, b"Map of the region".ljust(60, b"\0"))
        at = r.r(69, MBR); at = r.pen(at); r.brush(at); mbr = MBR
    elif fam == 31:
        r.u32(5, DATA); r.u8(9, 1); r.u8(10, 3); r.u32(11, 0x11223344); r.u32(15, 0x55667788)
        at = r.r(19, MBR); r.pen(at); mbr = MBR
    elif fam == 34:
        r.u32(5, DATA); r.u32(9, 0x0A0B0C0D); r.u8(13, 1); r.u8(14, 2); r.u32(15, 0x01020304); r.u32(19, 0x05060708)
        at = r.r(23, MBR); r.pen(at); mbr = MBR
    elif fam == 40:
        r.u8(5, 0x41); r.u8(6, 18); r.raw(7, FONT8); r.i16(15, 300)
        at = r.p(17, (1010, 1990)); r.name(at); mbr = (1010, 1990, 1010, 1990)
    elif fam == 43:
        r.u8(6, 5)  # bitmap flags bits 0 and 2
        at = r.p(7, (1010, 1990)); at = r.symbol(at, BITMAP_SYMBOL8, 2); r.name(at, BITMAP32); mbr = (1010, 1990, 1010, 1990)
    elif fam in (52, 67):
        r.u32(5, DATA); r.u32(9, 5)
        at = 13
        if fam == 67:
            r.u8(13, 8 + 3)  # Z and M
            r.f64(14, -5.5); r.f64(22, 7.25); r.f64(30, 0.5); r.f64(38, 99.0)
            at = 46
        # symbol part of kind 0: 15 zero bytes
        at += 15
        at = r.symbol(at)
        at = at + (32 if v == 2 else 1)  # no name for a legacy symbol
        if v == 0:
            r.cpt(at, (1005, 1995), C); own_base(r, at + 4); r.r(at + 12, MBR, C)
        else:
            at = r.p(at, (1005, 1995)); r.r(at, MBR)
        mbr = MBR
    elif fam in (55, 70):
        r.u32(5, DATA); r.u32(9, 3)
        if fam == 55:
            r.u32(13, 0x40); r.u32(17, 0x38); r.u16(21, 1); r.u16(23, 1); at = 25
        else:
            r.u32(13, 0x40); r.u32(17, 0x38); r.u32(21, 1); r.u32(25, 1); r.u8(29, 4 | 8 | 28); at = 30
        at += 15  # symbol part of kind 0
        at = r.symbol(at)
        at = at + (32 if v == 2 else 1)
        at = r.pen(at); at = r.pen(at); at = r.brush(at)
        if v == 0:
            own_base(r, at); r.r(at + 8, MBR, C)
        else:
            r.r(at, MBR)
        mbr = MBR
    elif fam == 58:
        r.u8(5, 8 + 3); r.f64(6, 12.5); r.f64(14, -3.0)
        at = 22 + 15
        at = r.symbol(at)
        at = at + (32 if v == 2 else 1)
        r.p(at, (1010, 1990)); mbr = (1010, 1990, 1010, 1990)
    elif fam in (61, 64):
        brush = fam == 61
        r.u32(5, DATA); r.u32(9, 0x68); r.u32(13, 2); r.u8(17, 28 + 3)
        r.f64(18, 1.0); r.f64(26, 2.0); r.f64(34, 3.0); r.f64(42, 4.0)
        if v == 0:
            r.cpt(50, (1005, 1995), C); own_base(r, 54); at = r.r(62, MBR, C)
        else:
            r.pt(50, (1005, 1995)); at = r.r(58, MBR)
        at = r.pen(at)
        if brush: r.brush(at)
        mbr = MBR
    else:
        raise SystemExit('no layout for %d' % code)
    assert len(r.b) == SIZES[code - 1] & 0x7F, code
    return r.b, mbr


for code in range(1, 73):
    b, mbr = build(code)
    hexs = ''.join('%02X' % x for x in b)
    print('    {%d, "%s", {%d, %d, %d, %d}},' % (code, hexs, *mbr))
