#!/bin/sh
# An image registered on a NonEarth plane, as GDAL reads its .TAB:
#   plane.tif        a 16 x 16 GeoTIFF with no georeference of its own
#   plane_gdal.txt   "name minx miny maxx maxy crs" of plane.tif read with the .TAB below
#                    beside it (the form Register Table writes for a plane), crs the first
#                    word of GDAL's coordinate system: the reference the tests compare with.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/rasters/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
gdal_create -q -of GTiff -outsize 16 16 -bands 1 -ot Byte -burn 90 "$tmp/plane0.tif"
gdal_translate -q -co PROFILE=BASELINE "$tmp/plane0.tif" "$out/plane.tif"
rm -f "$out/plane.tif.aux.xml"
cp "$out/plane.tif" "$tmp/plane.tif"
cat > "$tmp/plane.tab" <<'TAB'
!table
!version 300
!charset WindowsLatin1

Definition Table
  File "plane.tif"
  Type "RASTER"
  (0,2) (0,0) Label "Point 1",
  (4,2) (4,0) Label "Point 2",
  (0,0) (0,2) Label "Point 3"
  CoordSys NonEarth Units "m" Bounds (-10, -10) (10, 10)
  Units "m"
TAB
gdalinfo -json "$tmp/plane.tif" | python3 -c '
import json, sys
info = json.load(sys.stdin)
if not any(f.endswith("plane.tab") for f in info.get("files", [])):
    sys.exit("gdalinfo did not read plane.tab")
xs = [c[0] for c in info["cornerCoordinates"].values()]
ys = [c[1] for c in info["cornerCoordinates"].values()]
crs = info["coordinateSystem"]["wkt"].split("[")[0]
print("plane.tif", min(xs), min(ys), max(xs), max(ys), crs)' > "$out/plane_gdal.txt"
