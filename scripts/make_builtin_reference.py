#!/usr/bin/env python3
"""Reference tables of the built-in function tests, computed with Python's own
arithmetic and calendar (an independent oracle). Prints C++ initialisers that are
pasted into core/tests/language/builtin_numeric_test.cpp and builtin_date_test.cpp."""
import datetime
import random

# Rnd: seed' = (seed * 31415821 + 1) mod 10^8, value (seed + 1) / 100000001.
def rnd_sequence(start, n):
    seed = abs(start) % 100000000
    out = []
    for _ in range(n):
        seed = (seed * 31415821 + 1) % 100000000
        out.append((seed, (seed + 1) / 100000001))
    return out

print("// Rnd(-5) then Rnd(1) nine times: seed, value")
for seed, value in rnd_sequence(-5, 10):
    print("    {%d, %.17g}," % (seed, value))

# Weekday (1 Sunday .. 7 Saturday) and date plus days.
rng = random.Random(950)
print("// year, month, day, weekday, days added, year, month, day")
for _ in range(16):
    d = datetime.date(rng.randint(1, 9999), rng.randint(1, 12), 1) + datetime.timedelta(days=rng.randint(0, 27))
    add = rng.randint(-40000, 40000)
    try:
        e = d + datetime.timedelta(days=add)
    except OverflowError:
        continue
    weekday = (d.isoweekday() % 7) + 1
    print("    {%d, %d, %d, %d, %d, %d, %d, %d}," % (d.year, d.month, d.day, weekday, add, e.year, e.month, e.day))
