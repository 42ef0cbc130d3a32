#!/bin/sh
# What GDAL/OGR (Debian gdal-bin, ogrinfo as the oracle) reports as the style text of each
# feature of the fixture shapes/shapes.tab (every object kind with its pen, brush, symbol
# and font), one line per feature in order, empty for a feature without one:
# core/tests/interchange/data/translator/shapes.ogr-styles.txt. The translator table tests
# read these styles into ours and compare them with the fixture's objects. No test runs GDAL.
# Usage: scripts/make_translator_style_references.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fixtures=${CV_FIXTURES_DIR:-$root/../shared/fixtures}
out=$root/core/tests/interchange/data/translator/shapes.ogr-styles.txt
ogrinfo -ro -al "$fixtures/shapes/shapes.tab" | awk '
  /^OGRFeature\(/ { if (n) print style; n++; style = ""; next }
  /^  Style = / { sub(/^  Style = /, ""); style = $0 }
  END { if (n) print style }' > "$out"
