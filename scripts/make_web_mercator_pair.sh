#!/bin/sh
# An interchange pair in web maps' Mercator (EPSG:3857) as GDAL/OGR's MapInfo driver
# writes it ("CoordSys Earth Projection 10, 157, ..."): points given in WGS 84 longitude
# and latitude, projected by ogr2ogr, stored under the pair's extensions .cvf/.cvd in
# core/tests/interchange/data/ogr_webmerc/. The name of each point is its longitude and
# latitude, the reference the tests compare with. Run from the source tree; the outputs
# are committed, no test runs ogr2ogr.
set -eu
out=core/tests/interchange/data/ogr_webmerc
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  echo "name,WKT"
  for p in "0 0" "10 50" "-120.5 -33.25" "151.2093 -33.8688" "-179.9 -85" "179.9 85"; do
    echo "$p,POINT ($p)"
  done
} > "$tmp/points.csv"
printf 'String(30),WKT\n' > "$tmp/points.csvt"
ogr2ogr -f "MapInfo File" "$tmp/points.mif" "$tmp/points.csv" -oo KEEP_GEOM_COLUMNS=NO \
  -s_srs EPSG:4326 -t_srs EPSG:3857
cp "$tmp/points.mif" "$out/points.cvf"
cp "$tmp/points.mid" "$out/points.cvd"
