#!/bin/sh
# Draws the map window reference pictures (core/tests/map/data/*.png) again, for a person to
# look at before committing them: run from the source tree after building the map tests.
set -e
build=${1:-build/asan}
CV_REGENERATE_REFERENCES=1 "$build/bin/map_map_drawing_test"
echo "written: core/tests/map/data/*.png"
