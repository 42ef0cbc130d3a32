#!/bin/sh
# The reference of Create Points: the points GDAL makes from the fixture text/places.csv
# (X and Y columns, longitude/latitude WGS 84), written by ogr2ogr into a native table and
# read back as X, Y and the row's code, so that the reference holds the places as a native
# table keeps them. The Create Points tests compare the points made here from the same
# file with it. Run from the repository root:
#   scripts/make_create_points_reference.sh [fixtures folder]
set -e
fixtures=${1:-../shared/fixtures}
out=core/tests/find/data/places_points_reference.csv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ogr2ogr -f "MapInfo File" "$work/points.tab" "$fixtures/text/places.csv" \
  -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4326 -nln points
ogr2ogr -f CSV "$work/points.csv" "$work/points.tab" -lco GEOMETRY=AS_XY -select code
cp "$work/points.csv" "$out"
wc -l "$out"
