#!/bin/sh
# A terrain grid and GDAL's own hill shading of it, for the relief shading tests:
#   terrain.asc            an ESRI ASCII grid of 48 x 40 cells of 10 m (hills over a slope, two
#                          cells without value), in UTM zone 11 north; written by gdal_translate
#   terrain_<H>_<V>_<S>.asc  `gdaldem hillshade -alg ZevenbergenThorne` of it for the light
#                          from H degrees at V degrees with heights scaled by S, as an ASCII
#                          grid (1..255, 0 where gdaldem has no value)
#   terrain.range          the grid's exact minimum and maximum (gdalinfo -mm)
# Our shading normalises heights to the grid's range times S, measures the light's direction
# counter-clockwise from east and its angle V from the zenith, and gives a flat cell
# 255 * (cos V - 1/2). gdaldem is asked for the same light: azimuth 90 - H (clockwise from
# north), altitude 90 - V, z factor S * cell size / range; its value g then stands for our
# 255 * ((g - 1) / 254 - 1/2). Run from the source tree; the outputs are committed.
set -eu
out=core/tests/rasters/data/relief
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export GDAL_PAM_ENABLED=NO
awk 'BEGIN {
  cols = 48; rows = 40
  printf "ncols %d\nnrows %d\nxllcorner 500000\nyllcorner 4000000\ncellsize 10\nNODATA_value -9999\n", cols, rows
  for (r = 0; r < rows; r++) {
    line = ""
    for (c = 0; c < cols; c++) {
      v = 200 + 60 * sin(c / 6.0) * cos(r / 7.0) + 25 * exp(-((c - 30) ^ 2 + (r - 12) ^ 2) / 40.0) + 0.8 * c + 0.3 * r
      if ((r == 10 && c == 10) || (r == 25 && c == 33)) v = -9999
      line = line (c ? " " : "") sprintf("%.3f", v)
    }
    print line
  }
}' > "$tmp/source.asc"
gdal_translate -q -of AAIGrid -a_srs EPSG:32611 "$tmp/source.asc" "$out/terrain.asc"
rm -f "$out/terrain.asc.aux.xml"
gdalinfo -mm "$out/terrain.asc" | sed -n 's/.*Computed Min\/Max=\([^,]*\),\(.*\)/\1 \2/p' > "$out/terrain.range"
read lo hi < "$out/terrain.range"
for light in "135 45 50" "30 30 50" "250 60 120" "135 45 10"; do
  set -- $light
  az=$(awk -v h="$1" 'BEGIN { a = 90 - h; while (a < 0) a += 360; print a }')
  alt=$(awk -v v="$2" 'BEGIN { print 90 - v }')
  z=$(awk -v s="$3" -v lo="$lo" -v hi="$hi" 'BEGIN { printf "%.17g", s * 10 / (hi - lo) }')
  gdaldem hillshade -q -alg ZevenbergenThorne -az "$az" -alt "$alt" -z "$z" -s 1 \
    "$out/terrain.asc" "$tmp/shade.tif"
  gdal_translate -q -of AAIGrid "$tmp/shade.tif" "$out/terrain_$1_$2_$3.asc"
  rm -f "$out/terrain_$1_$2_$3.asc.aux.xml" "$out/terrain_$1_$2_$3.prj"
done
