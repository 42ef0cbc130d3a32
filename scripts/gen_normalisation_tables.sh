#!/bin/sh
# Regenerates the normalisation tables inside platform/resources/texts/10_strings.txt
# from the code-page tables of ICU (libicu-dev). The tests never need ICU's tools.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 "$root/scripts/gen_normalisation_tables.cpp" -o "$tmp/gen" \
    $(pkg-config --cflags --libs icu-uc)
"$tmp/gen" > "$tmp/tables.txt"
file="$root/platform/resources/texts/10_strings.txt"
awk -v tables="$tmp/tables.txt" '
  /^# BEGIN generated normalisation tables/ { while ((getline line < tables) > 0) print line; skip = 1; next }
  /^# END generated normalisation tables/ { skip = 0; next }
  !skip { print }
' "$file" > "$tmp/out.txt"
mv "$tmp/out.txt" "$file"
