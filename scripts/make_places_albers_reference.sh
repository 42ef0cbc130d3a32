#!/bin/sh
# Writes the places of the world fixture in the US states' Albers system
# (core/tests/map/data/places_albers.csv) with ogr2ogr as the oracle: the states table's own
# system, as gdalsrsinfo reports it, is the target of the reprojection. A place ogr2ogr cannot
# project is written with empty coordinates. Run from the source tree; look at the diff before
# committing the table.
set -e
fixtures=${CV_FIXTURES_DIR:-/work/shared/fixtures}
out=core/tests/map/data/places_albers.csv
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
srs=$(gdalsrsinfo -o proj4 "$fixtures/us/states.tab" | grep '+proj')
ogr2ogr -f CSV "$tmp/places.csv" "$fixtures/world/places.tab" -t_srs "$srs" -lco GEOMETRY=AS_XY
ogr2ogr -f CSV "$tmp/lonlat.csv" "$fixtures/world/places.tab" -lco GEOMETRY=AS_XY
{
  echo "# name,longitude,latitude,x,y: world/places.tab in $srs (ogr2ogr)"
  python3 -c '
import csv, math, sys
for row, g in zip(csv.DictReader(open(sys.argv[1])), csv.DictReader(open(sys.argv[2]))):
    x, y = row["X"], row["Y"]
    ok = x and y and math.isfinite(float(x)) and math.isfinite(float(y))
    print("%s,%.6f,%.6f,%s,%s" % (row["name"].replace(",", " "), float(g["X"]), float(g["Y"]),
                                  "%.3f" % float(x) if ok else "", "%.3f" % float(y) if ok else ""))
' "$tmp/places.csv" "$tmp/lonlat.csv"
} > "$out"
