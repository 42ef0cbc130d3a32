#!/bin/sh
# The side of the server-fetch benchmark (bench/bench_server_fetch.cpp) that GDAL's
# ogr2ogr takes: the same 1,000,000 rows of bench_points.points (scripts/
# make_server_points.sh) from the test PostgreSQL server into a native .TAB, timed, best
# of three; once the plain columns (what Fetch Into copies), once the table with its points.
set -e
if [ -z "$CV_PG_PORT" ]; then
  . "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pg="PG:host=$CV_PG_HOST port=$CV_PG_PORT dbname=$CV_PG_DATABASE user=$CV_PG_USER password=$CV_PG_PASSWORD"
best() {
  b=""
  for i in 1 2 3; do
    rm -f "$out"/t.*
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
echo "columns only: $(best taskset -c 0-1 ogr2ogr -f "MapInfo File" "$out/t.tab" "$pg" -sql "SELECT id, value, name, x, y FROM bench_points.points" -nln t) s"
echo "with points:  $(best taskset -c 0-1 ogr2ogr -f "MapInfo File" "$out/t.tab" "$pg" bench_points.points -nln t) s"
