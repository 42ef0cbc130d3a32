#!/bin/sh
# Data sets of other formats for the translator table tests, written by GDAL's ogr2ogr
# (Debian gdal-bin) from the native fixture tables: a GeoPackage with the countries,
# places and borders as three layers, the places and countries as GeoJSON, and the places
# and borders as KML. The tests open them as translator tables and compare their rows and
# objects with the native tables' (read by our own native reader); no test runs ogr2ogr.
# The summary ogrinfo gives of each data set (layers, feature counts, extents) is kept
# beside them as NAME.info.
# Usage: scripts/make_translator_data.sh
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
FIXTURES=${CV_FIXTURES:-$ROOT/../shared/fixtures}
OUT=$ROOT/core/tests/interchange/data/translator
mkdir -p "$OUT"
rm -f "$OUT"/world.gpkg "$OUT"/*.geojson "$OUT"/*.kml "$OUT"/*.info

W=$FIXTURES/world
ogr2ogr -q -f GPKG "$OUT/world.gpkg" "$W/countries.tab" -nln countries
ogr2ogr -q -f GPKG -update "$OUT/world.gpkg" "$W/places.tab" -nln places
ogr2ogr -q -f GPKG -update "$OUT/world.gpkg" "$W/borders.tab" -nln borders
ogr2ogr -q -f GeoJSON "$OUT/places.geojson" "$W/places.tab" -nln places
ogr2ogr -q -f GeoJSON "$OUT/countries.geojson" "$W/countries.tab" -nln countries
ogr2ogr -q -f KML "$OUT/places.kml" "$W/places.tab" -nln places
ogr2ogr -q -f KML "$OUT/borders.kml" "$W/borders.tab" -nln borders

for f in world.gpkg places.geojson countries.geojson places.kml borders.kml; do
  ogrinfo -ro -al -so "$OUT/$f" 2>/dev/null |
    grep -E '^(Layer name|Geometry|Feature Count|Extent):' > "$OUT/${f%.*}.$(echo "$f" | sed 's/.*\.//').info"
done
ls -l "$OUT"
