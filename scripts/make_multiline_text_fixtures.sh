#!/bin/sh
# Delimited text whose quoted texts hold line breaks, as spreadsheets write it, and what an
# independent reader makes of it:
#   multiline.csv            written by Python's csv module in its Excel dialect (CR LF
#                            line ends, texts quoted only when they need it): texts with
#                            LF and CR LF inside, a quote doubled, a delimiter inside
#   multiline_reference.txt  the rows as GDAL/OGR's CSV driver reads them: one line a row,
#                            the fields apart by tabs, a line break inside a field written
#                            \n (and \r), the reference the tests compare with
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/tables/data/delimited
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import csv, sys
from osgeo import ogr
out = sys.argv[1]
rows = [
    ["id", "name", "note"],
    ["1", "first", "one line"],
    ["2", "second", "two\nlines"],
    ["3", "third", "a \"quoted\" word,\r\nthen a comma"],
    ["4", "fourth", "\n"],
    ["5", "fifth", "last, plain"],
]
with open(out + "/multiline.csv", "w", newline="", encoding="ascii") as f:
    csv.writer(f, dialect="excel").writerows(rows)
ds = ogr.Open(out + "/multiline.csv")
layer = ds.GetLayer(0)
with open(out + "/multiline_reference.txt", "w", encoding="ascii", newline="\n") as ref:
    for feature in layer:
        fields = [feature.GetFieldAsString(i) for i in range(feature.GetFieldCount())]
        ref.write("\t".join(v.replace("\r", "\\r").replace("\n", "\\n") for v in fields) + "\n")
PY
