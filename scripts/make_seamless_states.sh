#!/bin/sh
# Makes the seamless states of the table tests in a folder: a copy of the states fixture,
# its rows split into four member tables (DIR/sheets/) and the seamless catalogue
# DIR/states_seamless.tab that names them, by running the statements of
# core/tests/tables/data/seamless_states.txt through the launcher.
# Usage: scripts/make_seamless_states.sh DIR [zodavozi]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:?usage: $0 DIR [zodavozi]}
launcher=${2:-$here/build/release/bin/zodavozi}
fixtures=${CV_FIXTURES_DIR:-$here/../shared/fixtures}
mkdir -p "$dir/sheets"
dir=$(cd "$dir" && pwd)
for ext in tab dat map id; do
  cp "$fixtures/us/states.$ext" "$dir/states.$ext"
  chmod u+w "$dir/states.$ext"
done
grep -v '^#' "$here/core/tests/tables/data/seamless_states.txt" | sed "s|\\\$DIR|$dir|g" | "$launcher"
