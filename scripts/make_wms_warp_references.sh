#!/usr/bin/env bash
# References of the WMS reprojection test (core/tests/webservices/data/wms_warp_*): the layer
# "countries" of the loopback MapServer (scripts/servers/ows.sh), served in EPSG:4326, shown in
# a map window of 400 x 300 pixels of another system:
#   albers   - the US states' Albers system (as gdalsrsinfo reads states.tab), x -2600 km ..
#              2600 km, y 200 km .. 4100 km;
#   mercator - Mercator on WGS 84, x -15000 km .. 15000 km, y -9000 km .. 13500 km.
# For each map:
#   wms_warp_NAME.txt        the extent the window shows in longitude/latitude: cs2cs of its
#                            outline, a point at every device pixel of each edge, bounded;
#                            then the image size (the window's: the views lie inside the
#                            layer's bounds, so the extent covers the whole window);
#   wms_warp_NAME_source.png the GetMap image of that extent and size (curl, version 1.3.0,
#                            latitude first), as RGB;
#   wms_warp_NAME_where.png  GDAL's reprojection (gdalwarp, nearest neighbour) into the
#                            window's grid of an image of the same size and extent whose every
#                            pixel tells its position (red = x mod 256, green = y mod 256, blue =
#                            64 + 16 * (x / 256) + y / 256), white outside: the source pixel
#                            GDAL shows at each pixel of the window.
#   wms_warp_polar.txt       the extent of a view about the North Pole (see below).
# The views are those of core/tests/webservices/wms_warp_test.cpp; change them together.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/../core/tests/webservices/data"
fixtures="${CV_FIXTURES:-/work/shared/fixtures}"
mkdir -p "$out"
export CV_SERVERS_DIR="$(mktemp -d /tmp/cv-wms-warp.XXXXXX)"
tmp="$(mktemp -d)"
trap 'bash "$here/servers/ows.sh" stop; rm -rf "$tmp"; rmdir "$CV_SERVERS_DIR" 2>/dev/null || true' EXIT
eval "$(bash "$here/servers/ows.sh" start)"

albers="$(gdalsrsinfo -o proj4 "$fixtures/us/states.tab" | grep '+proj' | sed 's/ *$//')"
mercator="+proj=merc +lon_0=0 +k=1 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs"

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

reference() {  # name proj x1 y1 x2 y2
  local name="$1" proj="$2" x1="$3" y1="$4" x2="$5" y2="$6"
  # The outline: every device pixel along each edge of the 400 x 300 window.
  python3 - "$x1" "$y1" "$x2" "$y2" >"$tmp/outline.txt" <<'PY'
import sys
x1, y1, x2, y2 = map(float, sys.argv[1:])
w, h = 400, 300
for i in range(w + 1):
    x = x1 + (x2 - x1) * i / w
    print("%.6f %.6f" % (x, y1)); print("%.6f %.6f" % (x, y2))
for j in range(h + 1):
    y = y2 - (y2 - y1) * j / h
    print("%.6f %.6f" % (x1, y)); print("%.6f %.6f" % (x2, y))
PY
  # cs2cs gives EPSG:4326 latitude first.
  cs2cs -f %.12f $proj +to EPSG:4326 <"$tmp/outline.txt" | awk '
    NR == 1 { a = $2; b = $1; c = $2; d = $1 }
    { if ($2 < a) a = $2; if ($1 < b) b = $1; if ($2 > c) c = $2; if ($1 > d) d = $1 }
    END { printf "%.12f %.12f %.12f %.12f 400 300\n", a, b, c, d }' >"$out/wms_warp_$name.txt"
  read -r lx1 ly1 lx2 ly2 _ _ <"$out/wms_warp_$name.txt"
  curl -sf -o "$tmp/source.png" \
    "$CV_MAPSERVER_URL&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=countries&STYLES=default&CRS=EPSG:4326&BBOX=$ly1,$lx1,$ly2,$lx2&WIDTH=400&HEIGHT=300&FORMAT=image/png&TRANSPARENT=FALSE"
  gdal_translate -q -of PNG -b 1 -b 2 -b 3 "$tmp/source.png" "$out/wms_warp_${name}_source.png"
  gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr "$lx1" "$ly2" "$lx2" "$ly1" "$tmp/pattern.ppm" "$tmp/pattern.tif"
  gdalwarp -q -overwrite -t_srs "$proj" -te "$x1" "$y1" "$x2" "$y2" -ts 400 300 -r near -wo INIT_DEST=255 \
    "$tmp/pattern.tif" "$tmp/where.tif"
  gdal_translate -q -of PNG "$tmp/where.tif" "$out/wms_warp_${name}_where.png"
  rm -f "$out"/wms_warp_*.aux.xml
}

# A view about the North Pole (Lambert azimuthal equal-area on WGS 84, 4000 x 3000 km): its
# outline alone misses the pole inside it; the extent reaches latitude 90 with every longitude.
polar="+proj=laea +lat_0=90 +lon_0=0 +x_0=0 +y_0=0 +datum=WGS84 +units=m +no_defs"
python3 - -2000000 -1500000 2000000 1500000 <<'PY' | cs2cs -f %.12f $polar +to EPSG:4326 | awk '
  NR == 1 { b = $1 } { if ($1 < b) b = $1 }
  END { printf "-180 %.12f 180 90 400 300\n", b }' >"$out/wms_warp_polar.txt"
import sys
x1, y1, x2, y2 = map(float, sys.argv[1:])
for i in range(401):
    x = x1 + (x2 - x1) * i / 400
    print("%.6f %.6f" % (x, y1)); print("%.6f %.6f" % (x, y2))
for j in range(301):
    y = y2 - (y2 - y1) * j / 300
    print("%.6f %.6f" % (x1, y)); print("%.6f %.6f" % (x2, y))
PY

reference albers "$albers" -2600000 200000 2600000 4100000
reference mercator "$mercator" -15000000 -9000000 15000000 13500000
ls -l "$out"/wms_warp_*
