#!/usr/bin/env python3
"""The product's small zero-filled data stays small: no large array among it.

    scripts/check_small_zero_data.py PROGRAM [--largest BYTES]

The start maps the pages of the program's small zero-filled variables in one call (up to the
end the product's link names, `cv_small_zero_data_end`); the large zero-filled arrays lie after
that end, in the large data section (`CV_LARGE_ZERO_DATA`). An array of BYTES (16 KiB unless
given) or more before the end makes every start map it, and spreads the small variables over
more pages again. Fails naming each such array, and when the link did not name the end.
"""
import argparse
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--largest", type=int, default=16 * 1024)
    args = parser.parse_args()
    out = subprocess.run(["nm", "-S", "-C", args.program], capture_output=True, text=True, check=True).stdout
    end = None
    zero = []
    for line in out.splitlines():
        parts = line.split(None, 3)
        if len(parts) == 3 and parts[2] == "cv_small_zero_data_end":
            end = int(parts[0], 16)
        elif len(parts) == 4 and parts[2] in "bB":
            zero.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
        elif len(parts) == 4 and parts[3] == "cv_small_zero_data_end":
            end = int(parts[0], 16)
    if end is None:
        print(f"{args.program}: the link did not name cv_small_zero_data_end (cmake/corvane.cmake)")
        return 1
    large = [(size, name) for address, size, name in zero if address < end and size >= args.largest]
    for size, name in sorted(large, reverse=True):
        print(f"{name}: {size} bytes among the small zero-filled data; mark it CV_LARGE_ZERO_DATA "
              "(foundation/large_zero_data.h)")
    return 1 if large else 0


if __name__ == "__main__":
    sys.exit(main())
