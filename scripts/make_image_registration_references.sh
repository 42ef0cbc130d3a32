#!/bin/sh
# Makes the references of the image registration tests with Debian's GDAL tools:
#   core/tests/rasters/registration_data/
#     plain.png       an image without any georeference (the raster tests' palette image,
#                     itself burnt by GDAL from the US states shapefile of the fixtures)
#     gcp_reference.txt
#       srs <proj string of the system the points are given in>
#       gcp <pixel> <line> <x> <y>      as gdalinfo reads them back from a copy of the image
#                                       given the same points by gdal_translate -gcp
#       pixel <pixel> <line> <x> <y>    gdaltransform -order 1 (least-squares affine fit of
#                                       the points) of image positions to the ground
#       degrees <x> <y> <lon> <lat>     cs2cs of points of the system to WGS 84 degrees
#       inverse <x> <y> <pixel> <line>  gdaltransform -i -order 1 (image positions fitted on
#                                       the ground) of each point's ground position
#     geo_reference.txt, of the raster tests' georeferenced images:
#       srs <file> <proj string>
#       corner <file> <pixel> <line> <x> <y>   the corners gdalinfo gives from a geotransform
#       gcp <file> <pixel> <line> <x> <y>      the ground control points gdalinfo lists
# Run from the repository root after make_raster_fixtures.sh; the outputs are committed.
set -eu
out=core/tests/rasters/registration_data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
gdal_translate -q -of PNG core/tests/rasters/data/palette.png "$out/plain.png"
rm -f "$out/plain.png.aux.xml"
# The points the registration test places (UTM zone 33 north, WGS 84); the fourth lies a few
# metres off the affine fit of the other three, so the fit is a least-squares one.
gdal_translate -q -a_srs EPSG:32633 \
  -gcp 1 1 500010 4999990 -gcp 120 0 501200 5000000 -gcp 120 80 501200 4999200 \
  -gcp 0 80 500003 4999197 "$out/plain.png" "$tmp/copy.tif"
{
  echo "srs $(gdalsrsinfo -o proj4 EPSG:32633 | tr -d "'\\n" | sed 's/ *$//')"
  gdalinfo -json "$tmp/copy.tif" | python3 -c '
import json, sys
for g in json.load(sys.stdin)["gcps"]["gcpList"]:
    print("gcp %.17g %.17g %.17g %.17g" % (g["pixel"], g["line"], g["x"], g["y"]))'
  for p in "0 0" "60 40" "120 80" "17 63" "1 1"; do
    echo "$p" | gdaltransform -order 1 "$tmp/copy.tif" | awk -v p="$p" '{ printf "pixel %s %.17g %.17g\n", p, $1, $2 }'
  done
  for p in "500010 4999990" "501200 5000000" "501200 4999200" "500003 4999197"; do
    echo "$p" | gdaltransform -i -order 1 "$tmp/copy.tif" | awk -v p="$p" '{ printf "inverse %s %.17g %.17g\n", p, $1, $2 }'
  done
  for p in "500000 5000000" "501200 4999200"; do
    echo "$p" | cs2cs -f "%.10f" EPSG:32633 EPSG:4326 | awk -v p="$p" '{ printf "degrees %s %s %s\n", p, $2, $1 }'
  done
} > "$out/gcp_reference.txt"
{
  for f in rgb.tif gcps.tif; do
    # The system of the transform, or of the control points.
    gdalinfo -json core/tests/rasters/data/$f | python3 -c '
import json, sys
d = json.load(sys.stdin)
print((d.get("coordinateSystem") or d.get("gcps", {}).get("coordinateSystem", {})).get("wkt", ""))' > "$tmp/wkt.txt"
    echo "srs $f $(gdalsrsinfo -o proj4 "$tmp/wkt.txt" | tr -d "'\\n" | sed 's/ *$//')"
    gdalinfo -json core/tests/rasters/data/$f | python3 -c '
import json, sys
f = sys.argv[1]
d = json.load(sys.stdin)
w, h = d["size"]
c = d.get("cornerCoordinates", {})
if "geoTransform" in d:
    for name, px, py in (("upperLeft", 0, 0), ("upperRight", w, 0), ("lowerRight", w, h), ("lowerLeft", 0, h)):
        print("corner %s %d %d %.17g %.17g" % (f, px, py, c[name][0], c[name][1]))
for g in d.get("gcps", {}).get("gcpList", []):
    print("gcp %s %.17g %.17g %.17g %.17g" % (f, g["pixel"], g["line"], g["x"], g["y"]))' "$f"
  done
} > "$out/geo_reference.txt"
