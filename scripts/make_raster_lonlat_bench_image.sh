#!/bin/sh
# Makes the longitude/latitude image of the reprojected-drawing benchmark
# (scripts/raster_time_ratio.py --work albers-near): an RGB GeoTIFF on WGS 84 over the
# conterminous states (125 W to 66 W, 24 N to 50 N), in strips, uncompressed, without
# overviews, written by GDAL (4,000 x 4,000 pixels, 48 MB; never committed). The pixels
# enlarge the test pattern of core/tests/rasters/data/utm_pattern.tif.
#   scripts/make_raster_lonlat_bench_image.sh [out.tif] [side]
set -e
cd "$(dirname "$0")/.."
out=${1:-build/bench-data/lonlat_4k.tif}
side=${2:-4000}
gdal_translate -q -of GTiff -outsize "$side" "$side" -r near -a_srs EPSG:4326 \
  -a_ullr -125 50 -66 24 core/tests/rasters/data/utm_pattern.tif "$out"
ls -l "$out"
