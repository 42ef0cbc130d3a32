#!/bin/sh
# The overlay of coarse land over detailed zones beside it (docs/benchmarks.md, Overlays):
# the launcher's
#   Select Count(*), Sum(Area(Overlap(land.obj, zones.obj), "sq m")) From land, zones
#     Where land.obj Intersects zones.obj
# against shapely's STRtree, intersects and intersection (scripts/overlay_peer.py), whole
# processes in pairs (scripts/paired_runs.py), then the peak memory of each (GNU time).
# Both must find the same pairs and, to a part in a million, the same sum of areas.
#
#   scripts/bench_overlay.sh [build/release] [folder of the tables] [pairs]
#
# The tables are made in the folder by scripts/make_overlay_tables.py when it has none.
# The peer and the tables want Debian's python3-shapely and python3-gdal
# (scripts/packages/bench/overlay.txt; scripts/deps.sh --bench installs them).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
BUILD=$(realpath "${1:-build/release}")
FOLDER=${2:-build/bench-data/overlay}
PAIRS=${3:-3}
PY=/usr/bin/python3
$PY -c 'import shapely, osgeo' 2> /dev/null ||
  { echo "no shapely or GDAL for $PY (scripts/deps.sh --bench installs them)" >&2; exit 1; }
[ -f "$FOLDER/zones.tab" ] || $PY "$here/make_overlay_tables.py" "$FOLDER"
FOLDER=$(realpath "$FOLDER")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/overlay.txt" <<STATEMENTS
Open Table "$FOLDER/land.tab" As land
Open Table "$FOLDER/zones.tab" As zones
Select Count(*), Sum(Area(Overlap(land.obj, zones.obj), "sq m")) From land, zones Where land.obj Intersects zones.obj Into r NoSelect
Print r.COL1 + " " + Format\$(r.COL2, "0.0000000000e+00")
STATEMENTS
ours="exec '$BUILD/bin/zodavozi' < '$WORK/overlay.txt'"
peer="exec $PY '$here/overlay_peer.py' '$FOLDER'"
# The answers first: the same pairs, the same sum.
a=$(HOME=$WORK sh -c "$ours" 2>&1 | tail -1)
b=$(sh -c "$peer" 2> /dev/null | tail -1)
echo "ours: $a; shapely: $b"
$PY - "$a" "$b" <<'PY'
import sys
a, b = sys.argv[1].split(), sys.argv[2].split()
if a[0] != b[0] or abs(float(a[1]) - float(b[1])) > 1e-6 * abs(float(b[1])):
    sys.exit("the overlay's pairs or areas differ from shapely's")
PY
$PY "$here/paired_runs.py" --runs 1 --warm 1 --pairs "$PAIRS" --peaks 3 --ours "$ours" --peer "$peer"
