#!/bin/sh
# Reference table for the temporary-column tests, computed by GDAL's SQLite dialect on the
# US fixtures: per state row (in file order), its fips code, the number of counties whose
# state_fips is that code and the sum of their area_sqdeg.
#   temporary_column_states.csv  row, fips, n, total
# Run from the repository root: sh scripts/make_temporary_column_reference.sh
set -e
F=${FIXTURES:-/work/shared/fixtures}/us
OUT=core/tests/tables/data
C="'$F/counties.tab'.counties"
ogr2ogr -q -f CSV /vsistdout/ "$F/states.tab" -dialect SQLite -sql "
  SELECT s.ROWID AS row, s.fips AS fips,
    (SELECT count(*) FROM $C c WHERE c.state_fips = s.fips) AS n,
    (SELECT sum(c.area_sqdeg) FROM $C c WHERE c.state_fips = s.fips) AS total
  FROM states s ORDER BY s.ROWID" 2>/dev/null > "$OUT/temporary_column_states.csv"
