#!/bin/sh
# Makes the image of the raster redraw benchmark (bench/bench_raster_redraw.cpp): a 10,000 x
# 10,000 RGB GeoTIFF in UTM zone 32 north, tiled, without overviews, written by GDAL into
# /tmp (about 300 MB; never committed). The pixels enlarge the test pattern of
# core/tests/rasters/data/utm_pattern.tif over the same ground (1.2 m pixels).
set -e
cd "$(dirname "$0")/.."
out=${1:-/tmp/cv_bench_raster_10k.tif}
gdal_translate -q -of GTiff -co TILED=YES -outsize 10000 10000 -r near \
  core/tests/rasters/data/utm_pattern.tif "$out"
ls -l "$out"
