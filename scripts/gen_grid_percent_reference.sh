#!/usr/bin/env bash
# gen_grid_percent_reference.sh BUILD: the cell values at 25, 50 and 75 percent of the cells of
# the places' IDW grid (Cell Size 10), read by GDAL from the grid zodavozi writes: the cell of
# rank floor(n * p / 100) among the n cells with a value, sorted. Writes
# core/tests/rasters/data/places_idw_percent.txt ("percent value" lines).
set -euo pipefail
build="${1:-build/rel}"
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "${CV_FIXTURES:-/work/shared/fixtures}"/world/places.* "$work/"
printf 'Open Table "%s/places" As places ReadOnly\nCreate Grid From places With pop Into "%s/g.tif" Inflect 0 Cell Size 10 Interpolate With "IDW" Version "100" Using -1\nClose All\n' \
  "$work" "$work" | "$root/$build/bin/zodavozi" >/dev/null
gdal_translate -q -of XYZ "$work/g.tif" "$work/g.xyz"
nodata="$(gdalinfo "$work/g.tif" | sed -n 's/.*NoData Value=//p')"
awk -v nd="$nodata" '$3 != nd {print $3}' "$work/g.xyz" | sort -g > "$work/values"
n="$(wc -l < "$work/values")"
out="$root/core/tests/rasters/data/places_idw_percent.txt"
: > "$out"
for p in 25 50 75; do
  echo "$p $(sed -n "$((n * p / 100 + 1))p" "$work/values")" >> "$out"
done
