#!/bin/sh
# The index files two builds' launchers write for the same tables, compared byte for byte:
# each table given (a .tab with its files) is copied twice without its index, and each
# build runs Create Index on every column named, in turn. Prints "same" or "DIFFER" per
# table and exits non-zero when any differ. Used to see that a change to how indexes are
# built leaves their files as they were (a build before the change against one after).
# A column named with a leading "-" has its index dropped there instead, so that the
# indexes made after it take the places it freed.
#
#   sh scripts/compare_index_files.sh BUILD_BEFORE BUILD_AFTER "col1 col2" TABLE.tab [TABLE.tab ...]
# e.g.
#   sh scripts/compare_index_files.sh build/before build/uni "fips state_fips area_sqdeg name" ../shared/fixtures/us/counties.tab
#   sh scripts/compare_index_files.sh build/before build/uni "id value name" build/bench-data/points.tab
#   sh scripts/compare_index_files.sh build/before build/uni "id name -id value" build/bench-data/points.tab
set -eu
BEFORE=$1
AFTER=$2
COLUMNS=$3
shift 3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
status=0
for table in "$@"; do
  stem=${table%.*}
  name=$(basename "$stem")
  for side in before after; do
    rm -rf "$WORK/$side" && mkdir -p "$WORK/$side"
    for f in "$stem".*; do
      case "$f" in *.ind | *.IND) ;; *) cp "$f" "$WORK/$side/$name.${f##*.}" && chmod u+w "$WORK/$side/$name.${f##*.}" ;; esac
    done
    {
      echo "Open Table \"$WORK/$side/$name.tab\" As t"
      for c in $COLUMNS; do
        case "$c" in -*) echo "Drop Index t(${c#-})" ;; *) echo "Create Index On t($c)" ;; esac
      done
      echo "Close All"
    } > "$WORK/$side.txt"
  done
  "$BEFORE/bin/zodavozi" < "$WORK/before.txt" > "$WORK/before.log" 2>&1 || { cat "$WORK/before.log"; exit 1; }
  "$AFTER/bin/zodavozi" < "$WORK/after.txt" > "$WORK/after.log" 2>&1 || { cat "$WORK/after.log"; exit 1; }
  if cmp -s "$WORK/before/$name.IND" "$WORK/after/$name.IND" && [ -s "$WORK/after/$name.IND" ]; then
    echo "same: $table ($(stat -c %s "$WORK/after/$name.IND") bytes)"
  else
    echo "DIFFER: $table"
    status=1
  fi
done
exit $status
