#!/usr/bin/env bash
# The 3D windows' reference pictures: the fixtures' states extruded by area_sqdeg times
# 10000 with VTK's own extrusion filter (scripts/map3d_vtk_prisms.py, GDAL/OGR reading the
# table), seen from a fixed camera, white on black. The tests compare the outline of the
# prism map the program draws from the same camera with it.
# Needs an X display: run under scripts/servers/xvfb.sh (DISPLAY=$CV_TEST_DISPLAY).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
fixtures="${CV_FIXTURES:-/work/shared/fixtures}"
out="$root/core/tests/map3d/data"
mkdir -p "$out"
export MESA_SHADER_CACHE_DISABLE=true
/usr/bin/python3 "$here/map3d_vtk_prisms.py" "$fixtures/us/states.tab" area_sqdeg 10000 640 480 \
  0,-4000000,5000000,0,1700000,0,0,0,1 "$out/states_prisms_vtk.png" > /dev/null
echo "wrote $out/states_prisms_vtk.png"
