#!/bin/sh
# Draws the thematic map reference pictures (core/tests/themes/data/*.png) again, for a
# person to look at before committing them: run from the source tree after building the
# theme tests.
set -e
build=${1:-build/asan}
CV_REGENERATE_REFERENCES=1 CV_FIXTURES=${CV_FIXTURES:-/work/shared/fixtures} \
  "$build/bin/themes_test" --gtest_filter='ThemePictures.*'
echo "written: core/tests/themes/data/*.png"
