#!/bin/sh
# The committed reference of the world places' rows as GDAL reads them from the fixture
# table: code, pop (Decimal 14,2) and noon (Time), ordered by code, in
# core/tests/servers/data/places_rows.csv. The server tests copy the table to PostgreSQL
# with Commit Table ... Type ODBC and compare what the server holds with these rows.
#
# Run from the repository root (CV_FIXTURES: the shared fixtures' folder when it is not
# ../shared/fixtures): sh scripts/make_server_copy_reference.sh
set -eu
FIX=${CV_FIXTURES:-$(cd ../shared/fixtures && pwd)}
OUT=core/tests/servers/data
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ogr2ogr -f CSV "$WORK/places.csv" "$FIX/world/places.tab" \
  -sql 'SELECT code, pop, noon FROM places ORDER BY code, pop, noon'
cp "$WORK/places.csv" "$OUT/places_rows.csv"
