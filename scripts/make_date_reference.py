#!/usr/bin/env python3
"""Writes core/tests/foundation/data/date_reference.csv: reference dates from Python's
datetime module, which the date tests check our day numbers, weekdays, number forms and
two-digit-year window against.

Rows:
  day,<day number>,<yyyymmdd>,<weekday 1=Sunday..7=Saturday>
      Day numbers count from 1 March of year 0 (1 January of year 1 is day 306).
  window,<window 0..99>,<text m/d/yy>,<yyyymmdd or 0 when the completed date is invalid>
      A two-digit year below the window is 20yy, otherwise 19yy.

Run from the repository root: python3 scripts/make_date_reference.py
"""
import datetime
import os
import random

OUT = os.path.join(os.path.dirname(__file__), "..", "core", "tests", "foundation", "data",
                   "date_reference.csv")
DAY1 = datetime.date(1, 1, 1).toordinal()


def day_number(d):
    return d.toordinal() - DAY1 + 306


def weekday(d):
    # isoweekday: Monday 1 .. Sunday 7; ours: Sunday 1 .. Saturday 7.
    return d.isoweekday() % 7 + 1


def day_rows():
    dates = set()

    def span(a, b):
        for n in range(a.toordinal(), b.toordinal() + 1):
            dates.add(datetime.date.fromordinal(n))

    span(datetime.date(1, 1, 1), datetime.date(1, 3, 31))
    span(datetime.date(1899, 12, 1), datetime.date(1900, 3, 31))
    span(datetime.date(1969, 12, 1), datetime.date(1970, 1, 31))
    span(datetime.date(1999, 12, 1), datetime.date(2001, 3, 31))
    span(datetime.date(2007, 12, 20), datetime.date(2008, 3, 10))
    span(datetime.date(2099, 12, 1), datetime.date(2100, 3, 31))
    for year in (399, 400, 401, 800, 1600, 1700, 1800, 2400, 9600, 9999):
        span(datetime.date(year, 2, 20), datetime.date(year, 3, 5))
    span(datetime.date(9999, 12, 1), datetime.date(9999, 12, 31))
    rng = random.Random(950)
    low, high = datetime.date(1, 1, 1).toordinal(), datetime.date(9999, 12, 31).toordinal()
    for _ in range(2500):
        dates.add(datetime.date.fromordinal(rng.randint(low, high)))
    for d in sorted(dates):
        yield "day,%d,%04d%02d%02d,%d" % (day_number(d), d.year, d.month, d.day, weekday(d))


def window_rows():
    for window in (0, 1, 30, 50, 70, 99):
        for yy in range(100):
            for month, day in ((1, 15), (2, 29), (12, 31)):
                year = 2000 + yy if yy < window else 1900 + yy
                try:
                    d = datetime.date(year, month, day)
                    expect = "%04d%02d%02d" % (d.year, d.month, d.day)
                except ValueError:
                    expect = "0"
                yield "window,%d,%d/%d/%02d,%s" % (window, month, day, yy, expect)


def main():
    with open(OUT, "w", newline="\n") as f:
        f.write("# Made by scripts/make_date_reference.py from Python's datetime.\n")
        for row in day_rows():
            f.write(row + "\n")
        for row in window_rows():
            f.write(row + "\n")


if __name__ == "__main__":
    main()
