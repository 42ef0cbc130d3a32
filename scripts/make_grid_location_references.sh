#!/bin/sh
# Where GDAL puts map positions on the committed grids (scripts/make_grid_fixtures.sh): for a
# spread of positions inside and around each grid, the pixel and line gdallocationinfo -geoloc
# finds and the value there ("none" for a cell without value, "outside" beyond the grid).
#   <grid>.locations   lines "x y column row value"
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
dir=core/tests/rasters/data/grid
export GDAL_PAM_ENABLED=NO
locate() {
  grid=$1; shift
  out="$dir/$grid.locations"
  : > "$out"
  while [ $# -ge 2 ]; do
    x=$1; y=$2; shift 2
    report=$(gdallocationinfo -geoloc "$dir/$grid" "$x" "$y" 2>/dev/null || true)
    where=$(printf '%s\n' "$report" | sed -n 's/.*Location: (\([-0-9]*\)P,\([-0-9]*\)L).*/\1 \2/p')
    if [ -z "$where" ] || ! printf '%s\n' "$report" | grep -q 'Value:'; then
      echo "$x $y outside" >> "$out"
      continue
    fi
    value=$(printf '%s\n' "$report" | sed -n 's/.*Value: \(.*\)/\1/p')
    nodata=$(gdalinfo "$dir/$grid" | sed -n 's/.*NoData Value=\(.*\)/\1/p')
    if [ -z "$value" ] || [ "$value" = "$nodata" ] || awk -v v="$value" -v n="$nodata" \
         'BEGIN { d = v - n; if (d < 0) d = -d; a = n < 0 ? -n : n; exit !(n != "" && d <= 1e-6 * a) }'; then
      value=none
    fi
    echo "$x $y $where $value" >> "$out"
  done
}
# heights.asc: 6 x 5 cells of 0.5 degree from (10, 45).
locate heights.asc 10.1 47.4  11.74 46.2  12.99 45.01  11.6 47.3  10.6 46.3  12.25 45.75  9.9 46  13.1 46
# heights_f32.tif: the same cells of 500 m from (500000, 4997500) in UTM 33 north.
locate heights_f32.tif 500010 4999990  501499 4998999  502999 4997501  501600 4999800  500600 4998800 \
  502250 4998250  499990 4998000  503100 4998000
# south_up.tif: 3 x 2 cells of 1 degree over (20..23, 40..42), its first row the southern one.
locate south_up.tif 20.5 40.5  22.9 40.1  21.5 41.5  20.1 41.9  22.5 41.5  19.9 41  23.1 40.5  21 42.1
