#!/bin/sh
# Makes the street and town tables the Find tests search: streets with house-number
# ranges on both sides (FromLeft, ToLeft, FromRight, ToRight) and two town regions, in
# UTM zone 31 north (metres). The rows are written as delimited text with WKT and turned
# into native .TAB / .DAT / .MAP / .ID sets by GDAL's ogr2ogr, run as a tool, so the
# tables the tests read were written by another program. Run from the repository root:
#   scripts/make_find_streets.sh [folder]   (default core/tests/find/data)
set -e
folder=${1:-core/tests/find/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/streets.csv" <<'CSV'
WKT,name,FromLeft,ToLeft,FromRight,ToRight
"LINESTRING (500000 5000000,500500 5000000)",Main Street,1,49,2,50
"LINESTRING (500500 5000000,501000 5000000)",Main Street,51,99,52,100
"LINESTRING (500250 4999600,500250 5000500)",Oak Avenue,1,99,2,100
"LINESTRING (500000 5000400,501000 5000400)",Elm Street,0,0,0,0
"LINESTRING (501100 4999000,501400 4999000,501400 4999400)",Maple Road,1,99,2,100
"LINESTRING (500000 5000800,500400 5000800)",Church Street,1,99,2,100
"LINESTRING (500000 4999200,500400 4999200)",Church Street,1,99,2,100
"LINESTRING (499000 4999000,499100 4999000)",Stanley Road,1,9,2,10
"LINESTRING (499200 4999000,499300 4999000)",Ocean Drive,99,1,100,2
"LINESTRING (499400 4999000,499500 4999000)",Gap Lane,1,9,2,10
"LINESTRING (499500 4999000,499600 4999000)",Gap Lane,21,29,22,30
"LINESTRING (499700 4999000,499800 4999000)",Parity Way,1,9,1,9
"LINESTRING (499800 4999000,499900 4999000)",Parity Way,1,9,2,10
CSV
echo 'WKT,String(40),Integer,Integer,Integer,Integer' > "$work/streets.csvt"
cat > "$work/towns.csv" <<'CSV'
WKT,town
"POLYGON ((499900 5000100,501500 5000100,501500 5001000,499900 5001000,499900 5000100))",Northtown
"POLYGON ((499900 4998900,501500 4998900,501500 4999900,499900 4999900,499900 4998900))",Southtown
CSV
echo 'WKT,String(20)' > "$work/towns.csvt"
for t in streets towns; do
  rm -f "$folder/$t.tab" "$folder/$t.dat" "$folder/$t.map" "$folder/$t.id"
  ogr2ogr -f "MapInfo File" "$folder/$t.tab" "$work/$t.csv" -oo GEOM_POSSIBLE_NAMES=WKT \
    -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:32631 -nln "$t"
done
ls -l "$folder"
