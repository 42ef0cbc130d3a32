#!/usr/bin/env python3
"""Writes core/tests/map/data/style_census.csv: the distinct styles of the objects of
fixture tables as ogrinfo reads them, one row per style with its object count.

Columns: table, kind (1 region: brush pattern, fore colour, back colour, border pen width,
pattern, colour; 2 line: pen width, pattern, colour; 3 symbol: code, colour, size), count,
and the style's values. Text objects give no row (their legend rows are not styles).
Run from the tree's top: python3 scripts/make_style_census_reference.py
"""
import collections
import re
import subprocess

TABLES = ["shapes/shapes", "world/countries", "world/places", "world/borders", "us/states"]
FIXTURES = "/work/shared/fixtures/"


def colour(text):
    return str(int(text.lstrip("#"), 16))


def part(style, name):
    m = re.search(name + r"\(([^)]*)\)", style)
    if not m:
        return None
    fields = {}
    for item in re.findall(r'(\w+):("[^"]*"|[^,]*)', m.group(1)):
        fields[item[0]] = item[1].strip('"')
    return fields


def ident(fields, prefix):
    m = re.search(prefix + r"-(\d+)", fields.get("id", ""))
    return m.group(1)


def pen(fields):
    width = fields["w"]
    assert width.endswith("px"), width
    return [width[:-2], ident(fields, "mapinfo-pen"), colour(fields["c"])]


def census(table):
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", FIXTURES + table + ".tab"],
                         capture_output=True, text=True, check=True).stdout
    counts = collections.Counter()
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("Style = "):
            continue
        style = line[len("Style = "):]
        symbol, brush, pen_ = part(style, "SYMBOL"), part(style, "BRUSH"), part(style, "PEN")
        if symbol:
            size = symbol["s"]
            assert size.endswith("pt"), size
            key = ("3", ident(symbol, "mapinfo-sym"), colour(symbol["c"]), size[:-2])
        elif brush:
            key = ("1", ident(brush, "mapinfo-brush"), colour(brush["fc"]), colour(brush["bc"])) + tuple(pen(pen_))
        elif pen_:
            key = ("2",) + tuple(pen(pen_))
        else:
            continue
        counts[key] += 1
    return counts


def main():
    rows = []
    for table in TABLES:
        name = table.split("/")[1]
        for key, n in census(table).items():
            rows.append([name, key[0], str(n)] + list(key[1:]))
    rows.sort()
    with open("core/tests/map/data/style_census.csv", "w") as f:
        f.write("# table,kind,count,values (written by scripts/make_style_census_reference.py from ogrinfo)\n")
        for r in rows:
            f.write(",".join(r) + "\n")


if __name__ == "__main__":
    main()
