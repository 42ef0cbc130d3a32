#!/bin/sh
# A window query over the US counties in PostGIS: through a live table of ours
# (bench/bench_live_window.cpp, Release build with -DCV_BUILD_BENCH=ON) against GDAL's
# ogr2ogr -spat on the same table and window, run in turns (ours, theirs, ours, ...) so
# that the machine's load falls on both alike; the best of each is printed with their
# ratio. Both read the rows whose objects meet the window with their geometry through the
# column's spatial index.
#
#   CV_PG_STATE=/tmp/cv-pg-bench.env ./scripts/pg_test_server.sh start
#   CV_PG_STATE=/tmp/cv-pg-bench.env sh scripts/bench_live_window.sh [build/release]  (one core: CV_BENCH_CPUS)
set -eu
. "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
export CV_PG_HOST CV_PG_PORT CV_PG_DATABASE CV_PG_USER CV_PG_PASSWORD
export PGPASSWORD="$CV_PG_PASSWORD"
BUILD=${1:-build/release}
# The core both run on, one at a time (CV_BENCH_CPUS=0-1 for two).
CPUS=${CV_BENCH_CPUS:-0}
FIX=$(cd ../shared/fixtures && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PG="PG:host=$CV_PG_HOST port=$CV_PG_PORT dbname=$CV_PG_DATABASE user=$CV_PG_USER password=$CV_PG_PASSWORD"
psql() { command psql -h "$CV_PG_HOST" -p "$CV_PG_PORT" -U "$CV_PG_USER" -d "$CV_PG_DATABASE" -v ON_ERROR_STOP=1 -q "$@"; }
psql -c "DROP SCHEMA IF EXISTS bench_live CASCADE; CREATE SCHEMA bench_live"
psql -c "DELETE FROM corvane.corvane_mapcatalog WHERE ownername = 'bench_live'" 2>/dev/null || true
ogr2ogr -f PostgreSQL "$PG" "$FIX/us/counties.tab" -nln bench_live.counties -nlt GEOMETRY \
  -lco GEOMETRY_NAME=geom -lco FID=fid -a_srs EPSG:4326
psql -c "ANALYZE bench_live.counties"
CONNECTION="DRIVER={PostgreSQL Unicode};SERVER=$CV_PG_HOST;PORT=$CV_PG_PORT;DATABASE=$CV_PG_DATABASE;UID=$CV_PG_USER;PWD=$CV_PG_PASSWORD"
# The catalog row and the table file, made through the statements.
cat > "$WORK/make.txt" <<STATEMENTS
Dim n As Integer
n = Server_Connect("ODBC", "$CONNECTION")
Server n Create Map For "bench_live.counties" Type ORA_SP "geom" CoordSys Earth Projection 1, 104 ObjectType Region MapBounds Values (-180, -90) (180, 90)
Register Table "bench_live.counties" Type ODBC Table "SELECT fid, name FROM bench_live.counties" Connection Handle n Into "$WORK/counties.tab"
STATEMENTS
ZODAVOZI=${ZODAVOZI:-$BUILD/bin/zodavozi}
[ -x "$ZODAVOZI" ] || ZODAVOZI=build/asan/bin/zodavozi
HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data "$ZODAVOZI" < "$WORK/make.txt"
export CV_BENCH_LIVE_TAB="$WORK/counties.tab"
ours() {
  HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data taskset -c "$CPUS" "$BUILD/bin/bench_live_window" \
    --benchmark_format=csv 2>/dev/null | awk -F, '/BM_LiveWindowQuery/ { print $3 / 1000 }'
}
theirs() {
  rm -f "$WORK"/o.*
  s=$(date +%s.%N)
  taskset -c "$CPUS" ogr2ogr -f CSV "$WORK/o.csv" "$PG" bench_live.counties -spat -125 36 -104 49 -lco GEOMETRY=AS_WKB >/dev/null 2>&1
  e=$(date +%s.%N)
  echo "$e - $s" | bc
}
best_ours=""; best_theirs=""
for i in 1 2 3 4 5; do
  o=$(ours); t=$(theirs)
  echo "round $i: ours $o s, ogr2ogr $t s"
  if [ -z "$best_ours" ] || [ "$(echo "$o < $best_ours" | bc)" = 1 ]; then best_ours=$o; fi
  if [ -z "$best_theirs" ] || [ "$(echo "$t < $best_theirs" | bc)" = 1 ]; then best_theirs=$t; fi
done
echo "best: ours $best_ours s, ogr2ogr -spat $best_theirs s, ratio $(echo "scale=2; $best_ours / $best_theirs" | bc)"
echo "rows in the window (ogr2ogr): $(($(wc -l < "$WORK/o.csv") - 1))"
psql -c "DROP SCHEMA bench_live CASCADE"
