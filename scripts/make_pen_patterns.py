#!/usr/bin/env python3
"""Assembles scripts/pen_patterns.txt into the binary pen pattern file
core/src/render/data/corvane.PEN. Run from the repository root; commit the result.

Layout (little-endian): total length (i16), 4 bytes not read, pattern count N (i16), N record
offsets (i16) from the start of the file, then the records: pass count, extent (a pen width
code), flags, and per pass a length byte followed by the pass's program bytes."""
import struct
import sys

OPS = {  # word: (opcode, operand kinds) ; 'u' unsigned byte, 's' signed byte, 'n' nibble pair
    'loop': (0, ''), 'cont': (1, ''), 'dash': (2, 'u'), 'gap': (3, 'u'), 'tick': (4, 'nn'),
    'mark': (5, ''), 'width': (6, 'u'), 'color': (7, 'uuu'), 'pencolor': (8, ''),
    'penwidth': (9, ''), 'addwidth': (10, 'u'), 'maxwidth': (11, 'u'), 'minwidth': (12, 'u'),
    'chevf': (13, 'nn'), 'chevb': (14, 'nn'), 'skip': (15, ''), 'pband': (16, 'usu'),
    'pband+': (17, 'usu'), 'lband': (18, 'us'), 'lband+': (19, 'us'), 'fill': (20, 'uuu'),
    'penfill': (21, ''), 'nofill': (22, ''), 'enddraw': (23, 'u'), 'endmove': (24, 'u'),
}

def assemble(words, where):
    out, i = [], 0
    while i < len(words):
        w = words[i]
        if w not in OPS:
            sys.exit(f'{where}: unknown word {w!r}')
        op, kinds = OPS[w]
        out.append(op)
        i += 1
        if kinds == 'nn':
            a, b = int(words[i]), int(words[i + 1])
            if not (0 <= a <= 15 and 0 <= b <= 15):
                sys.exit(f'{where}: {w} takes 0..15')
            out.append(a | (b << 4))
            i += 2
            continue
        for k in kinds:
            v = int(words[i])
            i += 1
            if k == 'u' and not 0 <= v <= 255 or k == 's' and not -128 <= v <= 127:
                sys.exit(f'{where}: {w} operand {v} out of range')
            out.append(v & 0xFF)
    if len(out) > 255:
        sys.exit(f'{where}: pass longer than 255 bytes')
    return bytes(out)

def read(path):
    records = {}
    cur = None
    for n, line in enumerate(open(path), 1):
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if words[0] == 'pattern':
            num = int(words[1])
            kv = dict(zip(words[2::2], words[3::2]))
            cur = {'extent': int(kv.get('extent', 0)), 'flags': int(kv.get('flags', 0)), 'passes': []}
            records[num] = cur
        elif words[0] == 'pass':
            cur['passes'].append(assemble(words[1:], f'{path}:{n}'))
        else:
            sys.exit(f'{path}:{n}: expected "pattern" or "pass"')
    return records

def main():
    records = read('scripts/pen_patterns.txt')
    count = max(records) + 1
    if sorted(records) != list(range(count)):
        sys.exit('pattern numbers must run from 0 without gaps')
    body = bytearray()
    offsets = []
    base = 8 + 2 * count
    for p in range(count):
        r = records[p]
        offsets.append(base + len(body))
        body += bytes([len(r['passes']), r['extent'], r['flags']])
        for prog in r['passes']:
            body += bytes([len(prog)]) + prog
    total = base + len(body)
    if total > 32767:
        sys.exit('pattern file longer than 32767 bytes')
    data = struct.pack('<hIh', total, 0, count) + b''.join(struct.pack('<h', o) for o in offsets) + body
    open('core/src/render/data/corvane.PEN', 'wb').write(data)
    print(f'{count} patterns, {total} bytes')

main()
