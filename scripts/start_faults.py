#!/usr/bin/env python3
"""Where a short run's page faults fall: the mappings they touch, and the program's own data.

    scripts/start_faults.py [--cwd DIR] COMMAND

Runs `sh -c COMMAND` once under `perf record -e page-faults -c 1 -d` (every fault, with the
address it touched; perf must be installed and allowed to count), then prints, for the
process that ran the command (the program `exec` made of the shell, and the shell before it
is left out), the count of faults in each mapping it had: the program's code, read-only
data, writable data and its zero-filled part, the heap, the stack, each library, each
anonymous mapping by its start. Then, for the faults in the program's writable data, the
variable each touched (from `nm -S`): the zero-filled data is mapped page by page as the
run first writes to it, so small variables lying far apart among large arrays each cost a
fault of their own. A fault in a variable the symbol table does not place (a part of a
library's runtime linked in, alignment padding) shows as "?".

Example (the indexed count of docs/benchmarks.md, against the peer's own):
    scripts/start_faults.py --cwd DIR 'exec build/release/bin/zodavozi < count.txt'
    scripts/start_faults.py --cwd DIR 'exec sqlite3 names.sqlite < count.sql'
"""
import argparse
import bisect
import collections
import os
import re
import shlex
import subprocess
import sys
import tempfile

MMAP = re.compile(r'PERF_RECORD_MMAP2? (\d+)/\d+: \[0x([0-9a-f]+)\(0x([0-9a-f]+)\) @ \S+.*\]: (\S+) (.*)$')
SAMPLE = re.compile(r'^\s*(\S+)\s+(\d+)\s+page-faults:\s+([0-9a-f]+)\s*$')


def record(command, cwd, out):
    subprocess.run(['perf', 'record', '-q', '-o', out, '-e', 'page-faults', '-c', '1', '-d', '--', 'sh', '-c', command],
                   cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return subprocess.run(['perf', 'script', '-i', out, '--show-mmap-events', '-F', 'comm,pid,event,addr'],
                          capture_output=True, text=True, check=True).stdout


def program_of(command):
    words = shlex.split(command)
    if words and words[0] == 'exec':
        words = words[1:]
    return os.path.basename(words[0]) if words else ''


def data_symbols(path):
    out = subprocess.run(['nm', '-S', '-C', path], capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split(None, 3)
        if len(parts) == 4 and parts[2] in 'bBdD':
            symbols.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    symbols.sort()
    return symbols


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--cwd', default='.')
    parser.add_argument('command')
    args = parser.parse_args()
    program = program_of(args.command)
    with tempfile.TemporaryDirectory() as work:
        text = record(args.command, args.cwd, os.path.join(work, 'faults.data'))
    maps, faults = [], []
    for line in text.splitlines():
        if 'PERF_RECORD_MMAP' in line:
            m = MMAP.search(line)
            if m and line.split()[0] == program[:15]:
                start, size = int(m.group(2), 16), int(m.group(3), 16)
                maps.append((start, start + size, m.group(4), m.group(5).strip()))
            continue
        m = SAMPLE.match(line)
        if m and m.group(1) == program[:15]:
            faults.append(int(m.group(3), 16))
    if not faults:
        sys.exit(f'no page fault of {program} recorded')
    counts = collections.Counter()
    own_data = []
    binary = None
    for address in faults:
        where = 'the heap (or another mapping made before the recording)'
        for start, end, flags, name in reversed(maps):
            if start <= address < end:
                if name == '//anon':
                    where = f'anonymous {flags} at {start:#x} ({(end - start) // 1024} KiB)'
                elif name.startswith('/'):
                    where = f'{os.path.basename(name)} {flags}'
                    if os.path.basename(name) == program:
                        binary = name
                        if 'w' in flags:
                            own_data.append(address)
                else:
                    where = f'{name} {flags}'
                break
        counts[where] += 1
    print(f'{len(faults)} page faults of {program}')
    for where, n in counts.most_common():
        print(f'  {n:5}  {where}')
    # The zero-filled part of the program's data follows its file-backed part in one
    # anonymous mapping: the variables of both are the program's.
    for start, end, flags, name in maps:
        if name == '//anon' and binary and any(e == start and os.path.basename(n) == program for _, e, _, n in maps):
            own_data += [a for a in faults if start <= a < end]
    if binary and own_data:
        symbols = data_symbols(binary)
        starts = [s[0] for s in symbols]
        print(f'the program\'s data: {len(own_data)} faults, {len({a >> 12 for a in own_data})} pages')
        for address in sorted(set(own_data)):
            i = bisect.bisect_right(starts, address) - 1
            if i >= 0 and symbols[i][0] <= address < symbols[i][0] + symbols[i][1]:
                print(f'  {address:#x}  {symbols[i][2]} ({symbols[i][1]} bytes)')
            else:
                print(f'  {address:#x}  ?')
    return 0


if __name__ == '__main__':
    sys.exit(main())
