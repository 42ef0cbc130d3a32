#!/usr/bin/env python3
"""Assembles the vector symbol file (corvane.FNT) from scripts/vector_symbols.txt.

Layout (little-endian): 31 unread bytes (a title here), byte 31 the symbol count N, then
N + 1 entries of 5 bytes (u32 offset of the strokes of symbol 32 + i, one unread byte), then
the strokes: byte pairs (255, b) end a figure or select pen b, (a, 255) select fill a, other
pairs are points in signed hundredths of the symbol's size (x right, y up).

Usage: make_vector_symbols.py [source] [output]
"""
import math
import struct
import sys


def byte(v):
    v = int(round(v))
    if not -100 <= v <= 100:
        raise ValueError("coordinate %d outside -100..100" % v)
    if v == -1:
        v = 0  # -1 is the selector byte 255: the nearest storable value
    return v & 0xFF


def parse(path):
    symbols = {}
    current = None
    for lineno, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        words = line.split()
        op = words[0]
        if op == "symbol":
            current = bytearray()
            symbols[int(words[1])] = current
            continue
        if current is None:
            raise SystemExit("%s:%d: stroke outside a symbol" % (path, lineno))
        if op == "pen":
            current += bytes([255, int(words[1])])
        elif op == "fill":
            current += bytes([int(words[1]), 255])
        elif op == "points":
            for p in words[1:]:
                x, y = p.split(",")
                current += bytes([byte(float(x)), byte(float(y))])
        elif op == "circle":
            cx, cy, r, n = float(words[1]), float(words[2]), float(words[3]), int(words[4])
            for k in range(n + 1):
                a = 2 * math.pi * k / n + math.pi / 2
                current += bytes([byte(cx + r * math.cos(a)), byte(cy + r * math.sin(a))])
        elif op == "star":
            cx, cy, outer, inner, n = (float(words[1]), float(words[2]), float(words[3]),
                                       float(words[4]), int(words[5]))
            for k in range(2 * n + 1):
                r = outer if k % 2 == 0 else inner
                a = math.pi / 2 + math.pi * k / n
                current += bytes([byte(cx + r * math.cos(a)), byte(cy + r * math.sin(a))])
        elif op == "end":
            current += bytes([255, 255])
        else:
            raise SystemExit("%s:%d: unknown word %s" % (path, lineno, op))
    return symbols


def build(symbols):
    codes = sorted(c for c in symbols if c >= 32)
    first, last = 32, max(codes)
    n = last - first + 1
    header = bytearray(b"Corvane vector symbols".ljust(31, b"\0"))
    header.append(n)
    table_size = 5 * (n + 1)
    offset = 32 + table_size
    table = bytearray()
    strokes = bytearray()
    for code in range(first, last + 2):
        table += struct.pack("<IB", offset + len(strokes), 0)
        if code <= last:
            strokes += symbols.get(code, b"")
    return bytes(header + table + strokes)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "scripts/vector_symbols.txt"
    output = sys.argv[2] if len(sys.argv) > 2 else "core/src/render/data/corvane.FNT"
    data = build(parse(source))
    with open(output, "wb") as f:
        f.write(data)
    print("%s: %d symbols, %d bytes" % (output, data[31], len(data)))


if __name__ == "__main__":
    main()
