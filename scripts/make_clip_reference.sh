#!/bin/sh
# Regenerates core/tests/render/data/clip_reference.csv: random polygons clipped to random
# rectangles, with the intersection areas computed by GEOS (run as an oracle; libgeos-dev).
set -e
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cc -O2 -o "$tmp/clip_reference" scripts/clip_reference.c $(geos-config --cflags) $(geos-config --clibs) -lm
"$tmp/clip_reference" > core/tests/render/data/clip_reference.csv
wc -l core/tests/render/data/clip_reference.csv
