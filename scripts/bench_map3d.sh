#!/usr/bin/env bash
# The prism map benchmark beside VTK's own extrusion, interleaved: see bench_map3d.py.
# usage: bench_map3d.sh BUILD_DIR [ROUNDS [BUILD_BEFORE]]   (with CV_TEST_DISPLAY set, scripts/servers/xvfb.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
exec /usr/bin/python3 "$here/bench_map3d.py" "$@"
