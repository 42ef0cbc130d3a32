#!/usr/bin/python3
"""Reference table of range classings of a few fixture columns, computed with numpy (Debian
python3-numpy) from the values the independent reader wrote (shared/fixtures/expected/*.csv).

Each case classes one column into ranges by one method: equal count (rows shared out evenly,
each break the rounded value of the first row above a range's share, rows that tie with it
kept below), equal ranges (equal widths between the rounded extremes), natural break
(equal counts refined by moving tied runs of rows across class boundaries while count x
standard deviation of the two classes falls), standard deviation (mean +- multiples of the
sample standard deviation, clamped to the data), quantile (cumulative weights of a second
column), each with a rounding step and optionally a forced break (the mean,
the middle of the rounded extremes, or a value).

Writes core/tests/themes/data/range_reference.csv with the columns
    case,table,column,method,count,round,break_mode,break_value,weights,range,lower,upper
(method 1 equal count, 2 equal ranges, 3 natural break, 4 standard deviation, 5 quantile;
break_mode 0 none, 1 mean, 2 median, 3 value). The tests read only the committed table.
"""
import csv
import math
import os

try:
    import numpy as np
except ImportError:  # the same sums in plain Python, where numpy is not installed
    import statistics

    class _NumpyFallback:
        @staticmethod
        def asarray(v):
            return list(v)

        @staticmethod
        def std(a, ddof=0):
            return statistics.stdev(a) if ddof == 1 else statistics.pstdev(a)

        @staticmethod
        def mean(a):
            return statistics.fmean(a)

        @staticmethod
        def sum(a):
            return math.fsum(a)

        @staticmethod
        def argsort(a, kind="stable"):
            return sorted(range(len(a)), key=lambda i: a[i])

    np = _NumpyFallback()

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES") or os.path.join(os.path.dirname(ROOT), "shared", "fixtures")
OUT = os.path.join(ROOT, "core", "tests", "themes", "data", "range_reference.csv")


def column(table, name):
    """The values of a column, or of a column negated ("-col") or shifted ("col - N")."""
    sign, shift = 1.0, 0.0
    if name.startswith("-"):
        sign, name = -1.0, name[1:]
    if " - " in name:
        name, by = name.split(" - ")
        shift = float(by)
    with open(os.path.join(FIXTURES, "expected", table + ".csv"), newline="", encoding="utf-8") as f:
        return [sign * float(r[name]) - shift for r in csv.DictReader(f)]


def round_multiple(v, step):
    return v if step == 0 else math.floor((v + step / 2) / step) * step


def round_break(v, step, up):
    if step == 0:
        return v
    inv = 1.0 / step
    r = (math.ceil(v * inv) if up else math.floor(v * inv)) / inv
    if not math.isclose(r, step, rel_tol=1e-14) and -step < r < step:
        r = 0.0
    return r


def equal_count_split(v, pos, rows, k, low, high, step):
    """Shares rows rows from position pos into k ranges; returns bounds and the new position.
    A range takes rows until the rows taken reach its cumulative share; its bound is the last
    row's value rounded to the step. Rows whose rounded value ties with the bound stay in the
    range (each counts as taken and lowers the share to come); the bound becomes the rounded
    value of the first row above it."""
    q, r = divmod(rows, k)
    bounds = []
    taken = target = 0
    prev_up = None
    n = len(v)
    for i in range(k):
        target += q + (1 if i < r else 0)
        lo = low if i == 0 else min(prev_up, high)
        if i < k - 1:
            up = lo
            while pos < n:
                taken += 1
                up = v[pos]
                if taken >= target or pos + 1 >= n:
                    break
                pos += 1
            up = round_multiple(up, step)
            if pos < n:
                pos += 1
            while pos < n:
                nxt = round_multiple(v[pos], step)
                if nxt > up:
                    up = nxt
                    break
                taken += 1
                target -= 1
                pos += 1
        else:
            while pos < n and v[pos] < high:
                pos += 1
            if pos > 0:
                pos -= 1
            up = high
        bounds.append((lo, up))
        prev_up = up
    return bounds, pos


def equal_count(v, k, step, brk, mn, mx):
    n = len(v)
    c = kk = 0
    if brk is not None:
        rb = round_multiple(brk, step)
        c = 1
        while c < n and round_multiple(v[c], step) < rb:
            c += 1
        kk = (k * c) // n
    if kk > 0:
        if k - kk < 1:
            return None
        first, _ = equal_count_split(v, 0, c, kk, mn, brk, step)
        second, _ = equal_count_split(v, c, n - c, k - kk, brk, mx, step)
        return first + second
    return equal_count_split(v, 0, n - c, k, mn, mx, step)[0]


def equal_width(a, b, k, step):
    width = (b - a) / k
    out = []
    lo = a
    for i in range(k):
        up = b if (i == k - 1 and k > 1) else round_multiple(lo + width, step)
        out.append((lo, up))
        lo = up
    return out


def equal_ranges(v, k, step, brk, mn, mx):
    if brk is not None and mn != mx:
        kk = math.trunc(k * (brk - mn) / (mx - mn))
        if kk > 0:
            if kk >= k:
                return None
            return equal_width(mn, brk, kk, step) + equal_width(brk, mx, k - kk, step)
    return equal_width(mn, mx, k, step)


def std_dev(v, k, step, mn, mx):
    arr = np.asarray(v)
    sd = float(np.std(arr, ddof=1)) if len(v) > 1 else 0.0
    mean = float(np.mean(arr))
    h = int((k - 1) / 2)
    out = []
    for i in range(k):
        top = mean - (h - i) * sd
        out.append((min(max(round_multiple(top - sd, step), mn), mx), min(max(round_multiple(top, step), mn), mx)))
    return out


def quantile(v, w, total, k, step, mn, mx):
    per = total / k
    t = acc = 0.0
    pos = 0
    out = []
    prev_up = None
    for i in range(k):
        lo = mn if i == 0 else min(prev_up, mx)
        t += per
        if i == k - 1:
            out.append((lo, mx))
            break
        exceeded = False
        while pos < len(v):
            acc += w[pos]
            if acc > t:
                exceeded = True
                break
            if pos + 1 >= len(v):
                break
            pos += 1
        if exceeded:
            acc -= w[pos]
        up = round_multiple(v[min(pos, len(v) - 1)], step)
        out.append((lo, up))
        prev_up = up
    return out


def spread(rows):
    """count x population standard deviation of a class."""
    if not rows:
        return 0.0
    a = np.asarray(rows)
    return len(rows) * float(np.std(a))


def natural_break(v, k, step, brk, mn, mx):
    base = equal_count(v, k, step, brk, mn, mx)
    if base is None:
        return None
    # Classes as lists of the sorted values.
    classes, pos = [], 0
    for i in range(k):
        start = pos
        if i < k - 1:
            while pos < len(v) and v[pos] < base[i][1]:
                pos += 1
        else:
            pos = len(v)
        classes.append(list(v[start:pos]))
    if any(not c for c in classes):
        return base

    def attempt(i, moved_to_upper):
        a, b = classes[i], classes[i + 1]
        if moved_to_upper <= 0 or moved_to_upper >= len(a) + len(b) or moved_to_upper == len(b):
            return False
        joined = a + b
        cut = len(joined) - moved_to_upper
        na, nb = joined[:cut], joined[cut:]
        if spread(na) + spread(nb) < spread(a) + spread(b):
            classes[i], classes[i + 1] = na, nb
            return True
        return False

    def up(i):
        a = classes[i]
        top = a[-1]
        d = round_break(top, step, False)
        p = len(a) - 1
        while p >= 0 and a[p] == top:
            p -= 1
        while p >= 0 and a[p] > d:
            p -= 1
        return attempt(i, len(classes[i + 1]) + (len(a) - (p + 1)))

    def down(i):
        a = classes[i]
        low = a[0]
        d, u = round_break(low, step, False), round_break(low, step, True)
        p = 0
        while p < len(a) and (a[p] == low or d <= a[p] < u):
            p += 1
        return attempt(i - 1, len(a) - p)

    def pass1():
        while True:
            kept = False
            for i in range(k - 1):
                if up(i) or down(i + 1):
                    kept = True
                    break
            if not kept:
                return

    def pass2():
        for i in range(1, k):
            saved = [list(c) for c in classes]
            if down(i) and not down(i):
                classes[:] = saved

    def pass3():
        for i in range(k - 2, -1, -1):
            saved = [list(c) for c in classes]
            if up(i) and not up(i):
                classes[:] = saved

    for p in (pass1, pass2, pass3, pass2, pass3, pass1):
        p()
    out = []
    for i in range(k):
        lo = round_break(classes[i][0], step, False)
        upv = round_break(classes[i + 1][0], step, False) if i < k - 1 else round_multiple(classes[i][-1], step)
        out.append((lo, upv))
    return out


def classify(values, weights, method, k, step, break_mode, break_value):
    order = np.argsort(np.asarray(values), kind="stable")
    v = [values[i] for i in order]
    w = [weights[i] for i in order] if weights is not None else None
    total = float(np.sum(weights)) if weights is not None else 0.0
    brk = None
    if break_mode == 1:
        brk = round_multiple(float(np.mean(v)), step)
    elif break_mode == 2:
        brk = (round_break(v[0], step, False) + round_break(v[-1], step, True)) / 2
    elif break_mode == 3:
        brk = break_value
    if brk is not None:
        brk = round_multiple(brk, step)
    mn, mx = round_break(v[0], step, False), round_break(v[-1], step, True)
    if method == 1:
        out = equal_count(v, k, step, brk, mn, mx)
    elif method == 2:
        out = equal_ranges(v, k, step, brk, mn, mx)
    elif method == 3:
        out = natural_break(v, k, step, brk, mn, mx)
    elif method == 4:
        out = std_dev(v, k, step, mn, mx)
    else:
        out = quantile(v, w, total, k, step, mn, mx)
    if out is None:
        return None
    out = [list(p) for p in out]
    if mn < out[0][0]:
        out[0][0] = mn
    if not out[-1][1] > mx:
        out[-1][1] = mx
    return out


# case name, table, column, method, count, round, break mode, break value, weight column
CASES = [
    ("countries_count4", "countries", "area_deg", 1, 4, 0, 0, 0, ""),
    ("countries_count5", "countries", "area_deg", 1, 5, 0, 0, 0, ""),
    ("countries_count5_r10", "countries", "area_deg", 1, 5, 10, 0, 0, ""),
    ("countries_count4_mean", "countries", "area_deg", 1, 4, 1, 1, 0, ""),
    ("countries_ranges4", "countries", "area_deg", 2, 4, 0, 0, 0, ""),
    ("countries_ranges5_r100", "countries", "area_deg", 2, 5, 100, 0, 0, ""),
    ("countries_ranges4_median", "countries", "area_deg", 2, 4, 10, 2, 0, ""),
    ("countries_ranges4_at3000", "countries", "area_deg", 2, 4, 10, 3, 3000, ""),
    ("countries_natural4", "countries", "area_deg", 3, 4, 0, 0, 0, ""),
    ("countries_natural6_r1", "countries", "area_deg", 3, 6, 1, 0, 0, ""),
    ("countries_stddev4", "countries", "area_deg", 4, 4, 0, 0, 0, ""),
    ("countries_stddev5_r10", "countries", "area_deg", 4, 5, 10, 0, 0, ""),
    ("countries_quantile4_parts", "countries", "area_deg", 5, 4, 0, 0, 0, "parts"),
    ("countries_parts_count4", "countries", "parts", 1, 4, 0, 0, 0, ""),
    ("places_count5_r1000", "places", "pop", 1, 5, 1000, 0, 0, ""),
    ("places_count5_r10000", "places", "pop", 1, 5, 10000, 0, 0, ""),
    ("places_natural5", "places", "pop", 3, 5, 0, 0, 0, ""),
    ("places_stddev3", "places", "pop", 4, 3, 0, 0, 0, ""),
    ("places_quantile5_code", "places", "pop", 5, 5, 1000, 0, 0, "code"),
    ("places_ranges16", "places", "pop", 2, 16, 0, 0, 0, ""),
    ("counties_count5", "counties", "area_sqdeg", 1, 5, 0, 0, 0, ""),
    ("counties_natural5_r001", "counties", "area_sqdeg", 3, 5, 0.01, 0, 0, ""),
    ("counties_count2_mean", "counties", "area_sqdeg", 1, 2, 0.001, 1, 0, ""),
    # Negative values, and values on both sides of 0, where breaks round toward minus infinity.
    ("countries_neg_count4_r1", "countries", "-area_deg", 1, 4, 1, 0, 0, ""),
    ("countries_neg_ranges4_r10", "countries", "-area_deg", 2, 4, 10, 0, 0, ""),
    ("countries_neg_natural4_r1", "countries", "-area_deg", 3, 4, 1, 0, 0, ""),
    ("countries_neg_stddev4_r10", "countries", "-area_deg", 4, 4, 10, 0, 0, ""),
    ("countries_neg_quantile4_parts", "countries", "-area_deg", 5, 4, 1, 0, 0, "parts"),
    ("countries_mixed_count5_r10", "countries", "area_deg - 100", 1, 5, 10, 0, 0, ""),
    ("countries_mixed_count4_at0", "countries", "area_deg - 100", 1, 4, 1, 3, 0, ""),
    ("countries_mixed_ranges4_at0", "countries", "area_deg - 100", 2, 4, 10, 3, 0, ""),
    ("countries_mixed_natural5_r1", "countries", "area_deg - 100", 3, 5, 1, 0, 0, ""),
    ("countries_mixed_stddev5_r1", "countries", "area_deg - 100", 4, 5, 1, 0, 0, ""),
    ("countries_negparts_count4", "countries", "-parts", 1, 4, 0, 0, 0, ""),
]


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", newline="") as f:
        out = csv.writer(f, lineterminator="\n")
        out.writerow(["case", "table", "column", "method", "count", "round", "break_mode", "break_value", "weights",
                      "range", "lower", "upper"])
        for name, table, col, method, k, step, mode, value, weight_col in CASES:
            values = column(table, col)
            weights = column(table, weight_col) if weight_col else None
            ranges = classify(values, weights, method, k, step, mode, value)
            if ranges is None:
                raise SystemExit("case %s leaves no range" % name)
            for i, (lo, up) in enumerate(ranges, 1):
                out.writerow([name, table, col, method, k, repr(step), mode, repr(value), weight_col, i,
                              repr(float(lo)), repr(float(up))])


if __name__ == "__main__":
    main()
