#!/usr/bin/env bash
# Side by side: the prism map of the 3,230 counties at 1024 x 768 drawn by the program
# (bench_map3d of a Release build with CV_BUILD_BENCH) and by VTK's own extrusion of the
# same regions from Python (scripts/map3d_vtk_prisms.py), on the same X display.
# usage: bench_map3d.sh BUILD_DIR   (with CV_TEST_DISPLAY set, scripts/servers/xvfb.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:?usage: bench_map3d.sh BUILD_DIR}"
fixtures="${CV_FIXTURES:-/work/shared/fixtures}"
export DISPLAY="${CV_TEST_DISPLAY:?start scripts/servers/xvfb.sh first}"
export MESA_SHADER_CACHE_DISABLE=true
read -r made redraw < <(/usr/bin/python3 "$here/map3d_vtk_prisms.py" "$fixtures/us/counties.tab" area_sqdeg 100000 \
  1024 768 0,-4000000,5000000,0,1700000,0,0,0,1 "" 3)
echo "python3-vtk9: made and drawn $(awk "BEGIN{printf \"%.1f\", $made*1000}") ms, redrawn $(awk "BEGIN{printf \"%.1f\", $redraw*1000}") ms"
"$build/bin/bench_map3d" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 | grep -E "mean|median|Prism"
