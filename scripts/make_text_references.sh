#!/bin/sh
# Draws the reference pictures of the text and symbol tests again
# (core/tests/render/data/text_effects.png, text_scripts.png, symbols.png, and shapes.png and
# places.png drawn from the fixture tables) and regenerates
# the inputs they are drawn from: the vector symbol file and the small bitmap symbol images.
# Look at the pictures before committing: they are what the tests hold every later drawing
# to (within a tolerance for font rasterisation).
set -e
cd "$(dirname "$0")/.."
build=${1:-build/release}
# The symbol images need PIL: Debian's python3 has it (python3-pil).
python=${PYTHON:-/usr/bin/python3}
"$python" scripts/make_vector_symbols.py
"$python" scripts/make_symbol_images.py
cmake --build "$build" --target render_text_objects_test render_custom_symbols_test \
  render_fixture_symbols_text_test
CV_REGENERATE_REFERENCES=1 "$build/bin/render_text_objects_test" --gtest_filter='*Picture*'
CV_REGENERATE_REFERENCES=1 "$build/bin/render_custom_symbols_test" --gtest_filter='*Picture*'
CV_REGENERATE_REFERENCES=1 "$build/bin/render_fixture_symbols_text_test"
ls -l core/tests/render/data/text_*.png core/tests/render/data/symbols.png \
  core/tests/render/data/shapes.png core/tests/render/data/places.png
