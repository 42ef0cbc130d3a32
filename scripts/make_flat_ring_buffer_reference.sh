#!/usr/bin/env bash
# The reference areas of buffers of polygons that enclose nothing: a ring along one line,
# a ring whose nodes are all one point, and such a ring beside a square. GEOS (through
# OGR's SQLite dialect, SpatiaLite's ST_Buffer) buffers each polygon as given, by 1 with
# 3 segments a quadrant (the resolution 12 of the Buffer function); the objects tests
# compare Buffer of the same regions against these areas. Needs gdal-bin.
#   scripts/make_flat_ring_buffer_reference.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Any table serves as the data source of the query; none of its rows is read.
source_table="$root/examples/data/us/states.tab"
for wkt in "POLYGON((0 0,10 0,20 0,0 0))" "POLYGON((5 5,5 5,5 5,5 5))" \
    "MULTIPOLYGON(((0 0,10 0,20 0,0 0)),((100 0,110 0,110 10,100 10,100 0)))"; do
  area=$(ogrinfo -q -ro -dialect sqlite -sql "SELECT ST_Area(ST_Buffer(ST_GeomFromText('$wkt'), 1, 3)) AS a" \
    "$source_table" 2>/dev/null | sed -n 's/^ *a (Real) = //p')
  printf '%-75s %s\n' "$wkt" "$area"
done
