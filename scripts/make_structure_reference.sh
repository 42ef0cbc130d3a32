#!/bin/sh
# Reference tables for the table-structure tests: the tables that the statements in
# core/tests/tables/data/structure_statements.txt create (through the launcher), read
# back by an outside reader (ogr2ogr, GDAL's MapInfo driver) as CSV with the object as
# WKT, converted to the system character set (WindowsLatin1).
# Usage: scripts/make_structure_reference.sh [build folder]   (default build/asan)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/asan}
data=$root/core/tests/tables/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s#FOLDER/#$work/#g" "$data/structure_statements.txt" | "$build/bin/zodavozi" >/dev/null
for t in every flat; do
  ogr2ogr -f CSV /vsistdout/ "$work/$t.tab" -lco GEOMETRY=AS_WKT |
    iconv -f UTF-8 -t CP1252 > "$data/structure_$t.csv"
done
