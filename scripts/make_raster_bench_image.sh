#!/bin/sh
# Makes the image of the raster redraw benchmarks (bench/bench_raster_redraw.cpp,
# scripts/raster_time_ratio.py): an RGB GeoTIFF in UTM zone 32 north, tiled, without
# overviews, written by GDAL (10,000 x 10,000 pixels into /tmp by default, about 300 MB; never
# committed). The pixels enlarge the test pattern of core/tests/rasters/data/utm_pattern.tif
# over the same ground (1.2 m pixels at 10,000).
#   scripts/make_raster_bench_image.sh [out.tif] [side]
set -e
cd "$(dirname "$0")/.."
out=${1:-/tmp/cv_bench_raster_10k.tif}
side=${2:-10000}
gdal_translate -q -of GTiff -co TILED=YES -outsize "$side" "$side" -r near \
  core/tests/rasters/data/utm_pattern.tif "$out"
ls -l "$out"
