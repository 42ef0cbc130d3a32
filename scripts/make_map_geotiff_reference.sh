#!/bin/sh
# Writes the GeoTIFF georeference table of map windows (core/tests/map/data/geotiff_reference.txt)
# with gdalinfo as the oracle: each case's map is drawn by the launcher, saved as a GeoTIFF,
# and gdalinfo reports the file's geotransform and the EPSG code of its system; a view that
# reaches past the poles is tied by three points instead, which gdalinfo reports as GCPs
# (written as "gcps" and pixel, line, x, y of each). Run from the
# source tree after building the launcher; look at the table's diff before committing it.
set -e
build=${1:-build/asan}
fixtures=${CV_FIXTURES_DIR:-/work/shared/fixtures}
out=core/tests/map/data/geotiff_reference.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# name | statements after the tables are open (the map is the front window)
cases='albers|Map From states Width 4 Units "in" Height 3 Units "in"
longlat|Map From countries Width 4 Units "in" Height 2 Units "in"
longlat_zoomed|Map From countries Width 4 Units "in" Height 3 Units "in"~Set Map Center (-98, 39) Zoom 3000 Units "mi"'
echo "# case epsg width height originX pixelWidth rotationX originY rotationY pixelHeight (gdalinfo)" > "$tmp/table"
echo "$cases" | while IFS='|' read -r name statements; do
  {
    echo "Open Table \"$fixtures/us/states.tab\""
    echo "Open Table \"$fixtures/world/countries.tab\""
    echo "$statements" | tr '~' '\n'
    echo "Save Window FrontWindow() As \"$tmp/$name.tif\" Type \"GeoTIFF\" Width 4 Height 3 Resolution 100"
  } | "$build/bin/zodavozi" > "$tmp/$name.log" 2>&1
  gdalinfo -json "$tmp/$name.tif" 2>/dev/null | python3 -c '
import json, re, sys
info = json.load(sys.stdin)
if "geoTransform" in info:
    wkt = info["coordinateSystem"]["wkt"]
    t = info["geoTransform"]
else:
    wkt = info["gcps"]["coordinateSystem"]["wkt"]
    t = ["gcps"] + [g[k] for g in info["gcps"]["gcpList"] for k in ("pixel", "line", "x", "y")]
codes = re.findall(r"ID\[\"EPSG\",(\d+)\]\]$", wkt.strip())
print(sys.argv[1], codes[-1] if codes else 0, info["size"][0], info["size"][1],
      " ".join(v if isinstance(v, str) else repr(v) for v in t))
' "$name" >> "$tmp/table"
done
cp "$tmp/table" "$out"
cat "$out"
