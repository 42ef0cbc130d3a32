#!/bin/sh
# A multipatch shapefile (shape type 31, 3D surfaces) as ogr2ogr writes one, which no map
# object holds: Register Table refuses it with the reason.
#   surfaces.shp/.shx/.dbf/.prj   two surfaces of one record each
#   surfaces_ogrinfo.txt          ogrinfo's summary: the type and the feature count
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/interchange/data/multipatch
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/surfaces.csv" <<'CSV'
id,WKT
1,"POLYHEDRALSURFACE Z (((0 0 0,0 1 0,1 1 0,1 0 0,0 0 0)),((0 0 0,0 0 1,1 0 1,1 0 0,0 0 0)))"
2,"TIN Z (((0 0 0,1 0 0,0 1 1,0 0 0)))"
CSV
ogr2ogr -f "ESRI Shapefile" -a_srs EPSG:4326 -oo KEEP_GEOM_COLUMNS=NO -lco SHPT=MULTIPATCH "$tmp/surfaces.shp" "$tmp/surfaces.csv"
for ext in shp shx dbf prj; do cp "$tmp/surfaces.$ext" "$out/surfaces.$ext"; done
ogrinfo -so -al "$out/surfaces.shp" | grep -E '^(Geometry|Feature Count):' > "$out/surfaces_ogrinfo.txt"
