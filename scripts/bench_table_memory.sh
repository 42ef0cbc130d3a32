#!/bin/sh
# Peak memory (and time) of three table writers as a user runs them (the launcher of a
# Release build on a native table of points made by scripts/make_point_table.sh) against
# the peer doing the same work, run in turns so that the machine's load falls on both
# alike:
#   copy    Commit Table As a new native table   / ogr2ogr into a MapInfo table
#   reproj  the same into Transverse Mercator    / cs2cs projecting the same points
#   index   Create Index on the Float column     / sqlite3 CREATE INDEX on the same rows
#   order   Select id, value Order By name, the last row fetched / sqlite3 giving the
#           same rows ORDER BY name (written to a file)
# Prints, for each work, the medians of the seconds and peak resident memory (GNU time)
# of ours and the peer's, their ratios, and the range of each over the runs.
#
#   sh scripts/make_point_table.sh build/bench-data 1000000
#   sh scripts/bench_table_memory.sh [build/uni] [build/bench-data/points.tab] [runs] [works] [build before]
#
# With a build made before a change, it takes its turn in each round too.
set -eu
BUILD=${1:-build/uni}
TABLE=${2:-build/bench-data/points.tab}
RUNS=${3:-3}
WORKS=${4:-"copy reproj index"}
BEFORE=${5:-}
[ -f "$TABLE" ] || { echo "no table $TABLE (scripts/make_point_table.sh makes one)" >&2; exit 1; }
# The peers, asked for before anything is made: ogr2ogr (gdal-bin) and sqlite3 always,
# cs2cs (proj-bin, installed by hand for this script) for the reprojection.
needs="ogr2ogr sqlite3"
case " $WORKS " in *" reproj "*) needs="$needs cs2cs" ;; esac
for tool in $needs; do
  command -v "$tool" > /dev/null || { echo "no $tool on this machine (apt-get install gdal-bin sqlite3 proj-bin)" >&2; exit 1; }
done
TABLE=$(realpath "$TABLE")
STEM=${TABLE%.*}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
mkdir -p "$WORK/out" "$WORK/src"
UTM='CoordSys Earth Projection 8, 104, "m", 9, 0, 0.9996, 500000, 0'
# The peers' inputs, made once: the points as "x y" text and as an SQLite table.
ogr2ogr -f CSV "$WORK/points.csv" "$TABLE" -lco GEOMETRY=AS_XY -select id
tail -n +2 "$WORK/points.csv" | cut -d, -f1,2 | tr , ' ' > "$WORK/points.xy"
rm -f "$WORK/points.csv"
ogr2ogr -f SQLite "$WORK/points.sqlite" "$TABLE" -nln big -lco SPATIAL_INDEX=NO
cat > "$WORK/copy.txt" <<STATEMENTS
Open Table "$TABLE" As big
Commit Table big As "$WORK/out/copy.tab"
STATEMENTS
cat > "$WORK/reproj.txt" <<STATEMENTS
Open Table "$TABLE" As big
Commit Table big As "$WORK/out/copy.tab" $UTM
STATEMENTS
cat > "$WORK/order.txt" <<STATEMENTS
Open Table "$TABLE" As big
Select id, value From big Order By name Into r
Fetch Last From r
STATEMENTS
cat > "$WORK/index.txt" <<STATEMENTS
Open Table "$WORK/src/points.tab" As big
Create Index On big(value)
STATEMENTS
# Before each run, untimed: no copy, and the table without an index.
fresh() {
  rm -rf "$WORK/out" "$WORK/src" && mkdir -p "$WORK/out" "$WORK/src"
  # The table's own files only (not the databases other benchmarks leave beside it), and
  # its definition without the indexes other benchmarks made on it (their file is left out).
  for f in "$STEM".*; do
    case "$f" in
      *.tab | *.TAB) sed 's/ Index [0-9][0-9]* ;/ ;/' "$f" > "$WORK/src/points.${f##*.}" ;;
      *.dat | *.DAT | *.map | *.MAP | *.id | *.ID) cp "$f" "$WORK/src/points.${f##*.}" ;;
    esac
  done
  sqlite3 "$WORK/points.sqlite" 'DROP INDEX IF EXISTS big_value'
}
# Appends "seconds kilobytes" of one run of the command given to the file named first.
timed() {
  out=$1
  shift
  /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" > "$WORK/log" 2>&1 || { cat "$WORK/log" "$WORK/time.txt" >&2; exit 1; }
  tail -1 "$WORK/time.txt" >> "$out"
}
# The name of a build's times: its whole path, so that build/rel and build/before/build/rel differ.
key() { printf '%s' "$1" | tr -c 'A-Za-z0-9' '_'; }
ours() { # build work
  fresh
  timed "$WORK/times.$2.$(key "$1")" "$1/bin/zodavozi" < "$WORK/$2.txt"
  # Only warnings (points the Transverse Mercator cannot place) may be told.
  if grep -v '^Warning: ' "$WORK/log" | grep -q .; then cat "$WORK/log" >&2; exit 1; fi
}
peer() { # work
  fresh
  case $1 in
    copy) timed "$WORK/times.$1.peer" ogr2ogr -f "MapInfo File" "$WORK/out/copy.tab" "$TABLE" -nln copy ;;
    reproj) timed "$WORK/times.$1.peer" sh -c "cs2cs +proj=longlat +datum=WGS84 +to +proj=utm +zone=32 +datum=WGS84 < '$WORK/points.xy' > '$WORK/out/points.utm'" ;;
    index) timed "$WORK/times.$1.peer" sqlite3 "$WORK/points.sqlite" 'CREATE INDEX big_value ON big(value)' ;;
    order) timed "$WORK/times.$1.peer" sqlite3 "$WORK/points.sqlite" 'SELECT id, value FROM big ORDER BY name' ;;
  esac
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
median() { sort -n -k"$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'; }
# "least-most s, least-most MiB" over the runs of a file of "seconds kilobytes".
range() {
  sort -n -k1 "$1" | awk 'NR == 1 { a = $1 } { b = $1 } END { printf "%s-%s s", a, b }'
  sort -n -k2 "$1" | awk 'NR == 1 { a = $2 } { b = $2 } END { printf ", %.1f-%.1f MiB", a / 1024, b / 1024 }'
}
for work in $WORKS; do
  rm -f "$WORK/times.$work".*
  for i in $(seq "$RUNS"); do
    [ -n "$BEFORE" ] && ours "$BEFORE" "$work"
    ours "$BUILD" "$work"
    peer "$work"
  done
  pt=$(median "$WORK/times.$work.peer" 1) pm=$(median "$WORK/times.$work.peer" 2)
  for b in "$BUILD" $BEFORE; do
    f="$WORK/times.$work.$(key "$b")"
    t=$(median "$f" 1) m=$(median "$f" 2)
    echo "$work $b: $t s, peak $(mib "$m") MiB; peer $pt s, peak $(mib "$pm") MiB; time $(echo "scale=2; $t / $pt" | bc)x, memory $(echo "scale=2; $m / $pm" | bc)x"
    echo "  runs: $(range "$f"); peer $(range "$WORK/times.$work.peer")"
  done
done
echo "load: $(cut -d' ' -f1 /proc/loadavg) on $(nproc) cores"
