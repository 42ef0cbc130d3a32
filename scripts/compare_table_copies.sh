#!/bin/sh
# The files two builds' launchers write for the same Commit Table As, compared byte for
# byte: each table given is copied by each build (in the table's own system, and into the
# coordinate system given, if any). Prints "same" or "DIFFER" per copy and exits non-zero
# when any differ. Used to see that a change to how copies are written leaves their files
# as they were (a build before the change against one after).
#
#   sh scripts/compare_table_copies.sh BUILD_BEFORE BUILD_AFTER "COORDSYS CLAUSE" TABLE.tab [TABLE.tab ...]
# e.g.
#   sh scripts/compare_table_copies.sh build/before build/uni 'CoordSys Earth Projection 8, 104, "m", 9, 0, 0.9996, 500000, 0' build/bench-data/points.tab
set -eu
BEFORE=$1
AFTER=$2
SYSTEM=$3
shift 3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
status=0
for table in "$@"; do
  for cs in "" "$SYSTEM"; do
    for side in before after; do
      rm -rf "$WORK/$side" && mkdir -p "$WORK/$side"
      printf 'Open Table "%s" As t\nCommit Table t As "%s/copy.tab" %s\n' "$(realpath "$table")" "$WORK/$side" "$cs" > "$WORK/$side.txt"
    done
    "$BEFORE/bin/zodavozi" < "$WORK/before.txt" > "$WORK/before.log" 2>&1 || { cat "$WORK/before.log"; exit 1; }
    "$AFTER/bin/zodavozi" < "$WORK/after.txt" > "$WORK/after.log" 2>&1 || { cat "$WORK/after.log"; exit 1; }
    same=yes
    for f in "$WORK"/before/*; do cmp -s "$f" "$WORK/after/$(basename "$f")" || same=no; done
    [ "$(ls "$WORK/before")" = "$(ls "$WORK/after")" ] || same=no
    if [ $same = yes ] && [ -s "$WORK/after/copy.map" ]; then
      echo "same: $table ${cs:+(into $cs)}"
    else
      echo "DIFFER: $table ${cs:+(into $cs)}"
      status=1
    fi
  done
done
exit $status
