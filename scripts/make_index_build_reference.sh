#!/bin/sh
# The reference of a points table whose copy has its index built from the leaves up: 9000
# points (a fixed sequence over western Europe) saved one by one into a native table, and
# the table copied with Commit Table As (enough points for the build from the leaves up).
# GDAL's ogrinfo, asked for the features in each window (-spat), must list the same
# features of both tables; the copy's feature ids of each window become the reference
# that the index-build tests compare our searches of the same copy with. Run from the
# repository root with a built launcher:
#   scripts/make_index_build_reference.sh [launcher]
set -e
launcher=${1:-build/asan/bin/zodavozi}
out=core/tests/tables/data/index_build_windows.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/pts.txt" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("id,x,y\n")
    for i in range(1, 9001):
        f.write("%d,%.6f,%.6f\n" % (i, -1 + 8 * ((i * 0.6180339887498949) % 1.0), 43 + 8 * ((i * 0.7548776662466927) % 1.0)))
PY
"$launcher" > "$work/log" 2>&1 <<STATEMENTS
Register Table "$work/pts.txt" Type ASCII Delimiter 44 Titles Into "$work/a.tab"
Open Table "$work/a.tab" As a
Commit Table a As "$work/saved.tab"
Close Table a
Open Table "$work/saved.tab" As saved
Create Map For saved CoordSys Earth Projection 1, 104
Update saved Set obj = CreatePoint(x, y)
Commit Table saved
Commit Table saved As "$work/copy.tab"
STATEMENTS
test -s "$work/copy.map" || { cat "$work/log"; exit 1; }
: > "$work/windows"
# Each feature on one line (ogrinfo goes through the index, so the order of the features
# follows the index's), sorted by feature id.
features() {
  # shellcheck disable=SC2086
  ogrinfo -ro -q -al -spat $1 "$2" | sed -e 's/^OGRFeature([^)]*)/OGRFeature/' -e '/^Layer name:/d' |
    awk 'BEGIN { RS = ""; ORS = "\n" } /^OGRFeature:/ { gsub(/\n/, " | "); print }' | sort -t: -k2,2n
}
for w in "0 44 1 45" "2.5 45.5 2.6 45.6" "-1 43 7 51" "5.123 49.5 6.9 50.8" "3 47 3.01 47.01" "6 43 7 44" "-3 40 -2 41"; do
  features "$w" "$work/saved.tab" > "$work/saved.out"
  features "$w" "$work/copy.tab" > "$work/copy.out"
  if ! cmp -s "$work/saved.out" "$work/copy.out"; then
    echo "window $w: GDAL reads other features from the copy" >&2
    diff "$work/saved.out" "$work/copy.out" | head >&2
    exit 1
  fi
  printf '%s:%s\n' "$w" "$(sed -n 's/^OGRFeature:\([0-9]*\) .*/ \1/p' "$work/copy.out" | tr -d '\n')" >> "$work/windows"
done
cmp -s "$work/saved.map" "$work/copy.map" && { echo "the copy's index was not built from the leaves up" >&2; exit 1; }
cp "$work/windows" "$out"
wc -l "$out"
