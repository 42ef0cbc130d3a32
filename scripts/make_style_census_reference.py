#!/usr/bin/env python3
"""Writes core/tests/map/data/style_census.csv: the distinct styles of the objects of
fixture tables as ogrinfo reads them, one row per style with its object count.

Columns: table, kind (1 region: brush pattern, fore colour, back colour, border pen width,
pattern, colour; 2 line: pen width, pattern, colour; 3 symbol: code, colour, size), count,
and the style's values. Text objects give no row (their legend rows are not styles).
Also writes core/tests/map/data/style_by_kind.csv: the shapes fixture listed by the values
of its "kind" column, each value with the style of the first object carrying it (value, then
the style columns as above; values whose objects have no style give no row).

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


def style_key(style):
    symbol, brush, pen_ = part(style, "SYMBOL"), part(style, "BRUSH"), part(style, "PEN")
    if symbol:
        size = symbol["s"]
        assert size.endswith("pt"), size
        return ("3", ident(symbol, "mapinfo-sym"), colour(symbol["c"]), size[:-2])
    if brush:
        return ("1", ident(brush, "mapinfo-brush"), colour(brush["fc"]), colour(brush["bc"])) + tuple(pen(pen_))
    if pen_:
        return ("2",) + tuple(pen(pen_))
    return None


def census(table):
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", FIXTURES + table + ".tab"],
                         capture_output=True, text=True, check=True).stdout
    counts = collections.Counter()
    for line in out.splitlines():
        line = line.strip()
        if not line.startswith("Style = "):
            continue
        key = style_key(line[len("Style = "):])
        if key:
            counts[key] += 1
    return counts


def first_style_by_value(table, column):
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", FIXTURES + table + ".tab"],
                         capture_output=True, text=True, check=True).stdout
    first = {}
    value = None
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("OGRFeature("):
            value = None
        elif line.startswith(column + " (String) = "):
            value = line.split(" = ", 1)[1]
        elif line.startswith("Style = ") and value is not None and value not in first:
            key = style_key(line[len("Style = "):])
            if key:
                first[value] = key
    return first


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
    by_kind = first_style_by_value("shapes/shapes", "kind")
    with open("core/tests/map/data/style_by_kind.csv", "w") as f:
        f.write("# value,kind,values (written by scripts/make_style_census_reference.py from ogrinfo)\n")
        for value in sorted(by_kind):
            f.write(",".join([value] + list(by_kind[value])) + "\n")


if __name__ == "__main__":
    main()
