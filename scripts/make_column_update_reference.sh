#!/bin/sh
# Reference tables for the Add Column tests, computed by GDAL's SQLite dialect (with its
# spatial functions) on the world fixtures:
#   column_update_within.csv   per country row: the places within it (count, sum, min,
#                              max, avg of pop)
#   column_update_contains.csv per place row: the name of the first country containing it
#   column_update_by_code.csv  per country row: the name of the first place with its code
# Regions are made valid first (one fixture region crosses itself; GEOS answers "error"
# for it otherwise, which a plain count would take as a match).
# Run from the repository root: sh scripts/make_column_update_reference.sh
set -e
F=${FIXTURES:-/work/shared/fixtures}/world
OUT=core/tests/tables/data
P="'$F/places.tab'.places"
ogr2ogr -q -f CSV /vsistdout/ "$F/countries.tab" -dialect SQLite -sql "
  SELECT c.ROWID AS row,
    (SELECT count(*) FROM $P p WHERE ST_Within(p.geometry, ST_MakeValid(c.geometry)) = 1) AS n,
    (SELECT sum(p.pop) FROM $P p WHERE ST_Within(p.geometry, ST_MakeValid(c.geometry)) = 1) AS s,
    (SELECT min(p.pop) FROM $P p WHERE ST_Within(p.geometry, ST_MakeValid(c.geometry)) = 1) AS lo,
    (SELECT max(p.pop) FROM $P p WHERE ST_Within(p.geometry, ST_MakeValid(c.geometry)) = 1) AS hi,
    (SELECT avg(p.pop) FROM $P p WHERE ST_Within(p.geometry, ST_MakeValid(c.geometry)) = 1) AS mean
  FROM countries c ORDER BY c.ROWID" 2>/dev/null > "$OUT/column_update_within.csv"
C="'$F/countries.tab'.countries"
ogr2ogr -q -f CSV /vsistdout/ "$F/places.tab" -dialect SQLite -sql "
  SELECT p.ROWID AS row,
    (SELECT c.name FROM $C c WHERE ST_Contains(ST_MakeValid(c.geometry), p.geometry) = 1 ORDER BY c.ROWID LIMIT 1) AS country
  FROM places p ORDER BY p.ROWID" 2>/dev/null > "$OUT/column_update_contains.csv"
ogr2ogr -q -f CSV /vsistdout/ "$F/countries.tab" -dialect SQLite -sql "
  SELECT c.ROWID AS row,
    (SELECT p.name FROM $P p WHERE p.code = c.code ORDER BY p.ROWID LIMIT 1) AS place
  FROM countries c ORDER BY c.ROWID" 2>/dev/null > "$OUT/column_update_by_code.csv"
