#!/bin/sh
# Small georeferenced images written by GDAL, and where GDAL puts their corners:
#   lonlat.tif     a 40 x 30 GeoTIFF in WGS 84 longitude/latitude, corners (-10, 60) (10, 45)
#   utm.tif        a 50 x 20 GeoTIFF in UTM zone 11 north (WGS 84), corners (500000, 4100000)
#                  (505000, 4098000)
#   world.png      a 32 x 16 PNG with its world file world.wld (no coordinate system),
#                  corners (100, 200) (164, 168)
#   plain.png      a 16 x 16 PNG with no georeference at all
#   corners.txt    "name minx miny maxx maxy" of each georeferenced image as gdalinfo reports
#                  them: the reference the tests compare with.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/rasters/data
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
gdal_create -q -of GTiff -outsize 40 30 -bands 3 -ot Byte -burn 200 -burn 80 -burn 20 \
  -a_srs EPSG:4326 -a_ullr -10 60 10 45 "$tmp/lonlat.tif"
gdal_translate -q -co COMPRESS=DEFLATE "$tmp/lonlat.tif" "$out/lonlat.tif"
gdal_create -q -of GTiff -outsize 50 20 -bands 1 -ot Byte -burn 128 \
  -a_srs EPSG:32611 -a_ullr 500000 4100000 505000 4098000 "$tmp/utm.tif"
gdal_translate -q -co COMPRESS=DEFLATE "$tmp/utm.tif" "$out/utm.tif"
gdal_create -q -of GTiff -outsize 32 16 -bands 3 -ot Byte -burn 10 -burn 120 -burn 240 \
  -a_ullr 100 200 164 168 "$tmp/world.tif"
gdal_translate -q -of PNG -co WORLDFILE=YES "$tmp/world.tif" "$out/world.png"
rm -f "$out/world.png.aux.xml"
gdal_create -q -of GTiff -outsize 16 16 -bands 3 -ot Byte -burn 255 "$tmp/plain.tif"
gdal_translate -q -of PNG "$tmp/plain.tif" "$out/plain.png"
rm -f "$out/plain.png.aux.xml"
: > "$out/corners.txt"
for name in lonlat.tif utm.tif world.png; do
  gdalinfo -json "$out/$name" | python3 -c '
import json, sys
info = json.load(sys.stdin)
xs = [c[0] for c in info["cornerCoordinates"].values()]
ys = [c[1] for c in info["cornerCoordinates"].values()]
print(sys.argv[1], min(xs), min(ys), max(xs), max(ys))' "$name" >> "$out/corners.txt"
done
