#!/bin/sh
# Makes the reference of Create Grid's clipping by a table with GDAL's gdal_rasterize, from
# the world countries of the shared fixtures (a file this project did not write): on the grid
# Create Grid makes of world/places.tab with Cell Size 10 (29 columns, 16 rows from the
# top-left corner of the places' extent), 1 for a cell whose centre is inside a country, 0
# elsewhere:
#   core/tests/rasters/grid_clip_data/countries_mask.asc
# Run from the repository root; the output is committed.
set -eu
out=core/tests/rasters/grid_clip_data
countries=${CV_FIXTURES:-../shared/fixtures}/world/countries.tab
[ -f "$countries" ] || countries=/work/shared/fixtures/world/countries.tab
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
# The places' extent (-110.244510, -74.429688) - (176.517017, 79.958737): 29 by 16 cells of
# 10 from its top-left corner.
frame=$(awk 'BEGIN { left = -110.244510; top = 79.958737;
                     printf "%.7f %.7f %.7f %.7f", left, top - 160, left + 290, top }')
# shellcheck disable=SC2086
gdal_rasterize -q -te $frame -ts 29 16 -burn 1 -init 0 -ot Byte "$countries" "$tmp/mask.tif"
gdal_translate -q -of AAIGrid "$tmp/mask.tif" "$tmp/mask.asc"
cp "$tmp/mask.asc" "$out/countries_mask.asc"
