#!/usr/bin/env bash
# Makes the drawing of bench/bench_dxf.cpp: the fixture US counties written as DXF by
# GDAL/OGR's ogr2ogr (polygons as HATCH entities) into build/bench-data/counties.dxf
# (or the path given). Never committed. Usage: scripts/make_dxf_bench.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
fixtures="${CV_FIXTURES:-../shared/fixtures}"
out="${1:-build/bench-data/counties.dxf}"
mkdir -p "$(dirname "$out")"
rm -f "$out"
ogr2ogr -f DXF "$out" "$fixtures/us/counties.tab" 2>/dev/null
echo "$out: $(grep -c '^HATCH' "$out") hatches"
