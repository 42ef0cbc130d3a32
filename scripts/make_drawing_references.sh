#!/bin/sh
# Draws the reference pictures of the drawing tests again (core/tests/render/data/*.png):
# the countries and counties fixtures as the drawing layer draws them now. Look at them
# before committing: they are what the tests hold every later drawing to.
set -e
cd "$(dirname "$0")/.."
build=${1:-build/release}
cmake --build "$build" --target render_fixture_drawing_test
CV_REGENERATE_REFERENCES=1 CV_FIXTURES="$PWD/../shared/fixtures" "$build/bin/render_fixture_drawing_test"
ls -l core/tests/render/data/*.png
