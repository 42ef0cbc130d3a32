#!/bin/sh
# Reference district tallies for the redistricting tests, computed by GDAL's SQLite dialect
# on the US counties fixture:
#   redistrict_by_state.csv       per state: the count and the area of its counties
#   redistrict_west_moved.csv     the same with Nevada's counties (32) given to California
#                                 (6) and Oregon's (41) counted in California as well
# Run from the repository root: sh scripts/make_redistrict_reference.sh
set -e
F=${FIXTURES:-/work/shared/fixtures}/us
OUT=core/tests/redistrict/data
mkdir -p "$OUT"
ogr2ogr -q -f CSV /vsistdout/ "$F/counties.tab" -dialect SQLite -sql "
  SELECT state_fips AS district, count(*) AS n, printf('%.15g', sum(area_sqdeg)) AS area
  FROM counties GROUP BY state_fips ORDER BY state_fips" > "$OUT/redistrict_by_state.csv"
ogr2ogr -q -f CSV /vsistdout/ "$F/counties.tab" -dialect SQLite -sql "
  SELECT CASE WHEN state_fips IN (32, 41) THEN 6 ELSE state_fips END AS district, count(*) AS n,
         printf('%.15g', sum(area_sqdeg)) AS area
  FROM counties GROUP BY 1 ORDER BY 1" > "$OUT/redistrict_west_moved.csv"
