#!/bin/sh
# Draws the graph reference pictures (core/tests/graph/data/*.png) again, for a person to
# look at before committing them: run from the source tree after building the graph tests.
set -e
build=${1:-build/asan}
mkdir -p core/tests/graph/data
CV_REGENERATE_REFERENCES=1 CV_FIXTURES=${CV_FIXTURES:-/work/shared/fixtures} \
  "$build/bin/graph_test" --gtest_filter='GraphPictures.EachKind*:GraphPictures.ATemplateGraph*:GraphThumbnails.EachKind*'
echo "written: core/tests/graph/data/*.png"
