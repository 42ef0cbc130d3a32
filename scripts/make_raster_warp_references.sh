#!/bin/sh
# Makes the images of the raster drawing tests (core/tests/rasters/data/):
#  - utm_pattern.tif: a 400 x 300 GeoTIFF of 30 m pixels in UTM zone 32 north (WGS 84), east
#    of the zone's meridian so that north on the map turns against the image's columns,
#    written by GDAL, whose every pixel tells its own position: red = x mod 256,
#    green = y mod 256, blue = 64 + 16 * (x / 256) + (y / 256);
#  - warp_lonlat.png: GDAL's reprojection of it into the longitude/latitude view the test's
#    map window shows, 400 x 300 pixels, nearest neighbour, white outside it (no pattern
#    colour is white);
#  - warp_identity.png: a part of it at twice its size in its own system.
# The views are those the tests draw; change them together.
set -e
cd "$(dirname "$0")/.."
out=core/tests/rasters/data
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp/pattern.ppm" <<'PY'
import sys
w, h = 400, 300
rows = bytearray()
for y in range(h):
    for x in range(w):
        rows += bytes((x % 256, y % 256, 64 + 16 * (x // 256) + (y // 256)))
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    f.write(rows)
PY
gdal_translate -q -of GTiff -co COMPRESS=DEFLATE -a_srs EPSG:32632 -a_ullr 694000 5000000 706000 4991000 \
  "$tmp/pattern.ppm" "$out/utm_pattern.tif"
# The map of the test: longitude/latitude, 400 x 300 pixels, latitudes 45.025 to 45.145 about
# longitude 11.54, as wide as the map shows them (cos 45.085 degrees east-west per degree north).
gdalwarp -q -overwrite -t_srs EPSG:4326 -te 11.4266946986 45.025 11.6533053014 45.145 -ts 400 300 -r near -wo INIT_DEST=255 \
  "$out/utm_pattern.tif" "$tmp/lonlat.tif"
gdal_translate -q -of PNG "$tmp/lonlat.tif" "$out/warp_lonlat.png"
gdalwarp -q -overwrite -te 697000 4994000 703000 4998500 -ts 400 300 -r near -wo INIT_DEST=255 \
  "$out/utm_pattern.tif" "$tmp/identity.tif"
gdal_translate -q -of PNG "$tmp/identity.tif" "$out/warp_identity.png"
rm -f "$out"/*.aux.xml
ls -l "$out"
