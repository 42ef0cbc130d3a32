#!/bin/sh
# GML files and what GDAL/OGR (Debian gdal-bin, ogr2ogr as the oracle) reads from them, for
# the GML import tests. ogr2ogr writes the fixture shapefiles shape/places (points) and
# shape/states (four of them: regions of one and several polygons) as GML in longitude/latitude (EPSG
# 4326 and 4269: the states reprojected from their Albers system), then reads each GML
# file back into CSV with the geometry as WKT: core/tests/interchange/data/gml/NAME.gml
# and NAME.ogr.csv. The hand-made two_layers.gml (two feature types, one without an EPSG
# code) is read the same way, layer by layer. No test runs GDAL.
# Usage: scripts/make_gml_references.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fixtures=${CV_FIXTURES_DIR:-$root/../shared/fixtures}
out=$root/core/tests/interchange/data/gml
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ogr2ogr -f GML -a_srs EPSG:4326 -dsco FORMAT=GML3 "$out/places.gml" "$fixtures/shape/places.shp"
ogr2ogr -f GML -t_srs EPSG:4269 -dsco FORMAT=GML3 -where "name IN ('Utah', 'Hawaii', 'Rhode Island', 'Delaware')" \
  "$out/states.gml" "$fixtures/shape/states.shp"
for name in places states; do
  rm -f "$out/$name.xsd"
  ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -oo WRITE_GFS=NO "$tmp/$name.csv" "$out/$name.gml"
  cp "$tmp/$name.csv" "$out/$name.ogr.csv"
done
for layer in roads sites; do
  ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -oo WRITE_GFS=NO "$tmp/$layer.csv" "$out/two_layers.gml" "$layer"
  cp "$tmp/$layer.csv" "$out/two_layers.$layer.ogr.csv"
done
rm -f "$out"/*.gfs "$out"/*.xsd
