#!/usr/bin/env python3
"""Makes the 100,000-row interchange pair of the interchange benchmark (never committed):
points and five-node regions in turn, with an Integer, a Char(20) and a Float column.
Usage: scripts/make_interchange_bench.py [OUT.cvf] (default build/bench-data/big.cvf)."""
import os
import random
import sys


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "build/bench-data/big.cvf"
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    rnd = random.Random(35)
    with open(out, "w", newline="\n") as h, open(out[:-4] + ".cvd", "w", newline="\n") as d:
        h.write('Version 300\nCharset "WindowsLatin1"\nDelimiter ","\n'
                'CoordSys Earth Projection 1, 104\nColumns 3\n  id Integer\n  name Char(20)\n'
                '  value Float\nData\n\n')
        for i in range(1, 100001):
            x, y = rnd.uniform(-170, 170), rnd.uniform(-80, 80)
            if i % 2:
                h.write("Point %.6f %.6f\n    Symbol (35,0,12)\n" % (x, y))
            else:
                h.write("Region 1\n  5\n%.6f %.6f\n%.6f %.6f\n%.6f %.6f\n%.6f %.6f\n%.6f %.6f\n"
                        "    Pen (1,2,0)\n    Brush (2,16777215,0)\n"
                        % (x, y, x + 1, y, x + 1, y + 1, x, y + 1, x, y))
            d.write('%d,"row %d",%.4f\n' % (i, i, rnd.uniform(0, 1000)))


if __name__ == "__main__":
    main()
