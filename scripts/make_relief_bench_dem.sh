#!/bin/sh
# Makes the height grid of the relief shading benchmarks (scripts/raster_time_ratio.py,
# bench/bench_relief_shade.cpp with CV_BENCH_RELIEF): a 2,000 x 2,000 Float32 GeoTIFF of
# hills and a gentle slope in UTM zone 11 north, 30 m cells, stripped as GDAL writes it,
# with the .TAB that registers it as a grid table. Heights are computed by python3 alone (no
# modules) into a raw file that gdal_translate turns into the GeoTIFF. Never committed.
#   scripts/make_relief_bench_dem.sh [out.tif] [side]
set -e
out=${1:-/tmp/cv_bench_dem_2k.tif}
side=${2:-2000}
raw="$out.part.bil"
python3 - "$raw" "$side" <<'PY'
import array, math, sys
path, side = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as f:
    for r in range(side):
        row = array.array("f", (500 + 300 * math.sin(c / 150.0) * math.cos(r / 170.0)
                                + 40 * math.sin(c / 13.0 + r / 17.0) + 0.05 * c for c in range(side)))
        if sys.byteorder != "little":
            row.byteswap()
        row.tofile(f)
PY
cat > "$out.part.hdr" <<HDR
BYTEORDER I
LAYOUT BIL
NROWS $side
NCOLS $side
NBANDS 1
NBITS 32
PIXELTYPE FLOAT
ULXMAP 500015
ULYMAP 4099985
XDIM 30
YDIM 30
NODATA -9999
HDR
gdal_translate -q -of GTiff -a_srs EPSG:32611 "$raw" "$out"
rm -f "$raw" "$out.part.hdr" "$raw.aux.xml"
# The grid's table, as Register Table ... Type "GRID" writes it: the corners of its cells
# in UTM zone 11 north.
extent=$((side * 30))
tab="${out%.*}.TAB"
cat > "$tab" <<TAB
!table
!version 500
!charset WindowsLatin1

Definition Table
  File "$(basename "$out")"
  Type "RASTER"
  (500000,4100000) (0,0) Label "Point 1",
  ($((500000 + extent)),4100000) ($side,0) Label "Point 2",
  ($((500000 + extent)),$((4100000 - extent))) ($side,$side) Label "Point 3",
  (500000,$((4100000 - extent))) (0,$side) Label "Point 4"
  CoordSys Earth Projection 8, 104, "m", -117, 0, 0.9996, 500000, 0
  Units "m"
  RasterStyle 6 1
TAB
ls -l "$out" "$tab"
