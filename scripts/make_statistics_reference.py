#!/usr/bin/python3
"""Reference table for the column statistics tests, computed with Python's statistics module
(exact arithmetic on the float values) over the values the fixtures' independent reader
read (expected/NAME.csv), and over a made-up column of large values with a small spread
(1e9 + i * 0.01 for i in 0..99, the values the test inserts).

Writes core/tests/tables/data/column_statistics.csv: table, column, count, minimum,
maximum, sum, mean, variance (population), deviation, as repr of floats.
Usage: scripts/make_statistics_reference.py
"""
import csv
import math
import os
import statistics
from fractions import Fraction

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(os.path.dirname(ROOT), "shared", "fixtures")
OUT = os.path.join(ROOT, "core", "tests", "tables", "data", "column_statistics.csv")

CASES = [("countries", "area_deg"), ("countries", "code"), ("places", "pop"),
         ("counties", "area_sqdeg"), ("states", "area_sqdeg")]


def row(table, column, values):
    exact_sum = sum(Fraction(v) for v in values)
    return [table, column, len(values), repr(min(values)), repr(max(values)),
            repr(float(exact_sum)), repr(statistics.fmean(values)),
            repr(statistics.pvariance(values)), repr(statistics.pstdev(values))]


def main():
    rows = []
    for table, column in CASES:
        with open(os.path.join(FIXTURES, "expected", table + ".csv"), encoding="utf-8") as f:
            values = [float(r[column]) for r in csv.DictReader(f) if r[column] != ""]
        rows.append(row(table, column, values))
    rows.append(row("spread", "x", [1e9 + i * 0.01 for i in range(100)]))
    with open(OUT, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["table", "column", "count", "minimum", "maximum", "sum", "mean", "variance",
                    "deviation"])
        w.writerows(rows)


if __name__ == "__main__":
    main()
