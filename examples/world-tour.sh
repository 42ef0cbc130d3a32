#!/usr/bin/env bash
# The main road through the system on the sample world tables: opens countries and places,
# joins them by code in a query, makes a ranged theme of the population through the
# thematic map wizard (answered by world-tour-answers.txt), coloured from light yellow to
# dark red by Set Shade, with labels and a theme legend,
# frames map and legend on a layout, saves it as PNG and PDF and the session as a
# workspace, and says what it made and where.
#   examples/world-tour.sh LAUNCHER [FOLDER]
# The tables are copied into FOLDER (default build/world-tour), where everything is made.
# The tables are read from CV_FIXTURES when it is set (a fixtures folder with world/), else
# from the checkout's own examples/data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ $# -lt 1 ]]; then
  echo "usage: examples/world-tour.sh LAUNCHER [FOLDER] (the launcher is build/<tree>/bin/zodavozi)" >&2
  exit 2
fi
launcher="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
out="${2:-$root/build/world-tour}"
fixtures="${CV_FIXTURES:-$root/examples/data}"
if [[ ! -f "$fixtures/world/countries.tab" ]]; then
  echo "The world tables are not in $fixtures/world: set CV_FIXTURES to a folder that holds them." >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out"
for table in countries places; do
  for file in "$fixtures/world/$table".*; do
    cp "$file" "$out/"
    chmod u+w "$out/$(basename "$file")"
  done
done
cd "$out"
"$launcher" --answers "$root/examples/world-tour-answers.txt" < "$root/examples/world-tour.txt"
echo "Made in $(pwd):"
for file in world-tour.png world-tour.pdf world-tour.wor; do
  echo "  $file ($(stat -c %s "$file") bytes)"
done
