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
# Seeds of the geometry fuzz target: the first geometries of each GeoPackage layer as the
# vector layer hands them over (well-known binary, the GeoPackage blob header dropped),
# and a few hand-made shapes the data sets lack.
SEEDS=$ROOT/fuzz/corpus/translator_geometry
mkdir -p "$SEEDS"
python3 - "$OUT/world.gpkg" "$SEEDS" <<'PY'
import sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
envelope = {0: 0, 1: 32, 2: 48, 3: 48, 4: 64}
for t in ('countries', 'places', 'borders'):
    for i, (b,) in enumerate(db.execute(f'select geom from {t} order by fid limit 3')):
        open(f'{sys.argv[2]}/{t}-{i}.wkb', 'wb').write(b[8 + envelope[(b[3] >> 1) & 7]:])
def head(t): return b'\x01' + struct.pack('<I', t)
seeds = {
    'donut.wkb': head(3) + struct.pack('<II', 2, 5) + struct.pack('<10d', 0, 0, 10, 0, 10, 10, 0, 10, 0, 0)
                 + struct.pack('<I', 4) + struct.pack('<8d', 2, 2, 3, 2, 3, 3, 2, 2),
    'mixed-z.wkb': head(1007) + struct.pack('<I', 2) + head(1002) + struct.pack('<I', 2)
                   + struct.pack('<6d', 1, 2, 3, 4, 5, 6) + head(1001) + struct.pack('<3d', 7, 8, 9),
    'ewkb-srid.wkb': b'\x01' + struct.pack('<II', 0x20000001, 4326) + struct.pack('<2d', 1, 2),
    'polygon-z.wkb': head(1003) + struct.pack('<II', 2, 4) + struct.pack('<12d', 0, 0, 1, 4, 0, 2, 4, 4, 3, 0, 0, 1)
                     + struct.pack('<I', 4) + struct.pack('<12d', 1, 1, 5, 2, 1, 6, 2, 2, 7, 1, 1, 5),
    'multipoint-z.wkb': head(1004) + struct.pack('<I', 2) + head(1001) + struct.pack('<3d', 5, 5, -20)
                        + head(1001) + struct.pack('<3d', 6, 6, -30),
}
for name, b in seeds.items():
    open(f'{sys.argv[2]}/{name}', 'wb').write(b)
PY
# Features with heights (none of the fixtures has any): points, a line, a polygon with a
# hole, a multipoint, a line without heights and a mixed collection, as GeoJSON keeps them.
# Written from WKT through ogr2ogr, so that GDAL, not this project, encodes them.
make_heights() {
  csv=$(mktemp -d)/heights.csv
  cat > "$csv" <<'CSV'
id,name,WKT
1,peak,"POINT Z (10 20 1500.5)"
2,ridge,"LINESTRING Z (0 0 100,1 1 200.25,2 0 300)"
3,lake,"POLYGON Z ((0 0 10,4 0 11,4 4 12,0 4 13,0 0 10),(1 1 5,2 1 6,2 2 7,1 1 5))"
4,wells,"MULTIPOINT Z ((5 5 -20),(6 6 -30))"
5,road,"LINESTRING (0 0,3 3)"
6,mixed,"GEOMETRYCOLLECTION Z (POINT Z (1 1 1),LINESTRING Z (0 0 0,1 1 1))"
CSV
  ogr2ogr -q -f GeoJSON "$OUT/heights.geojson" "$csv" -nln heights -a_srs EPSG:4326 \
    -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES
  ogrinfo -ro -al -so "$OUT/heights.geojson" 2>/dev/null |
    grep -E '^(Layer name|Geometry|Feature Count|Extent):' > "$OUT/heights.geojson.info"
  rm -rf "$(dirname "$csv")"
}
make_heights
# Curves: a circular arc, a compound curve and a curve polygon in a GeoPackage. GDAL strokes
# them into straight segments when the translator hands them over; the reference is what
# ogr2ogr makes of them with -nlt CONVERT_TO_LINEAR, as WKT beside the data set.
make_curves() {
  csv=$(mktemp -d)/curves.csv
  cat > "$csv" <<'CSV'
id,name,WKT
1,bend,"CIRCULARSTRING (0 0,1 1,2 0)"
2,hook,"COMPOUNDCURVE ((0 0,0 2),CIRCULARSTRING (0 2,1 3,2 2))"
3,pond,"CURVEPOLYGON (CIRCULARSTRING (0 0,2 0,0 0))"
CSV
  rm -f "$OUT/curves.gpkg"
  ogr2ogr -q -f GPKG "$OUT/curves.gpkg" "$csv" -nln curves -a_srs EPSG:4326 \
    -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES
  ogr2ogr -q -f CSV /vsistdout/ "$OUT/curves.gpkg" -nlt CONVERT_TO_LINEAR -lco GEOMETRY=AS_WKT \
    > "$OUT/curves.linear.csv"
  rm -rf "$(dirname "$csv")"
}
make_curves
ls -l "$OUT"
