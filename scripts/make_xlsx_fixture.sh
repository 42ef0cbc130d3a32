#!/bin/sh
# Makes core/tests/tables/data/worksheets/points.xlsx, an Excel 2007 (Office Open XML)
# workbook written by GDAL's ogr2ogr (Debian gdal-bin) from points.csv beside it. Our
# worksheet readers do not read such workbooks; the tests check that opening one says so
# and names what to do, and changes nothing. No test runs ogr2ogr.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
data="$here/core/tests/tables/data/worksheets"
command -v ogr2ogr >/dev/null || { echo "ogr2ogr is missing: apt-get install gdal-bin" >&2; exit 1; }
rm -f "$data/points.xlsx"
ogr2ogr -f XLSX "$data/points.xlsx" "$data/points.csv" -nln points
ls -l "$data/points.xlsx"
