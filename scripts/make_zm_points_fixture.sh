#!/bin/sh
# Two points with Z and M values in a PointZM shapefile, as ogr2ogr writes one: objects a
# workspace cannot draw again whole.
#   heights.shp/.shx/.dbf/.prj   the points (10 20, z 5, m 7) and (11 21, z 6, m 8)
#   heights_ogrinfo.txt          ogrinfo's reading of them
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/app/data/zm_points
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/heights.csv" <<'CSV'
id,WKT
1,"POINT ZM (10 20 5 7)"
2,"POINT ZM (11 21 6 8)"
CSV
ogr2ogr -f "ESRI Shapefile" -a_srs EPSG:4326 -oo KEEP_GEOM_COLUMNS=NO -nlt POINTZM "$tmp/heights.shp" "$tmp/heights.csv"
for ext in shp shx dbf prj; do cp "$tmp/heights.$ext" "$out/heights.$ext"; done
ogrinfo -al "$out/heights.shp" | grep -E '^  POINT' > "$out/heights_ogrinfo.txt"
