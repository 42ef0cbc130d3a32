#!/usr/bin/env bash
# What GDAL's CSV reader reads from delimited text our Export writes: texts holding line
# breaks (LF and CR LF), double quotes, commas and semicolons.
#
# Runs core/tests/interchange/data/delimited_export/statements.txt through the launcher
# of a build tree (FOLDER replaced by a temporary folder), then reads each written file
# with ogr2ogr (Debian gdal-bin) into GeoJSON and writes its rows to
# core/tests/interchange/data/delimited_export/NAME.tsv: one line per row, the fields in
# order separated by tabs (GDAL reads a CR LF inside quotes as LF), with backslash, tab, CR and LF written as \\, \t, \r and \n.
# No test runs ogr2ogr. Usage: scripts/make_delimited_export_reference.sh [BUILD-DIR]
# (default build/release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
data="$root/core/tests/interchange/data/delimited_export"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sed "s|FOLDER/|$work/|g" "$data/statements.txt" | "$build/bin/zodavozi" > /dev/null
for name in notes notes_semicolon; do
  # The reader finds the delimiter from the header line.
  ogr2ogr -f GeoJSON /vsistdout/ "$work/$name.csv" -oo HEADERS=YES |
    python3 -c '
import json, sys
def esc(t):
    return t.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")
for f in json.load(sys.stdin)["features"]:
    print("\t".join(esc(str(v)) for v in f["properties"].values()))
' > "$data/$name.tsv"
done
echo "wrote $data"
