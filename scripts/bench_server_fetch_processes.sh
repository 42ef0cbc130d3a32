#!/bin/sh
# The 1,000,000 rows of bench_points.points (scripts/make_server_points.sh) fetched from
# the test PostgreSQL server into a native table as a user runs it (the launcher of a
# Release build: connect, Server_Execute, Server ... Fetch Into) against GDAL's ogr2ogr
# copying the same query into a MapInfo table, both timed as whole processes, in turns so
# that the machine's load falls on both alike. Prints the best time of each, their ratio
# and each one's largest peak resident memory (GNU time).
#
#   CV_PG_STATE=/tmp/cv-pg-bench.env ./scripts/pg_test_server.sh start
#   CV_PG_STATE=/tmp/cv-pg-bench.env sh scripts/make_server_points.sh
#   CV_PG_STATE=/tmp/cv-pg-bench.env sh scripts/bench_server_fetch_processes.sh [build/release] [runs] [build before]
#
# With a third build (one made before a change), it takes its turn in each round too and
# its best time, ratio and peak are printed after.
set -eu
. "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
BUILD=${1:-build/release}
RUNS=${2:-3}
BEFORE=${3:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CONNECTION="DRIVER={PostgreSQL Unicode};SERVER=$CV_PG_HOST;PORT=$CV_PG_PORT;DATABASE=$CV_PG_DATABASE;UID=$CV_PG_USER;PWD=$CV_PG_PASSWORD"
QUERY="SELECT id, value, name, x, y FROM bench_points.points"
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
mkdir -p "$WORK/out"
cat > "$WORK/fetch.txt" <<STATEMENTS
Dim n As Integer
n = Server_Connect("ODBC", "$CONNECTION")
Dim s As Integer
s = Server_Execute(n, "$QUERY")
Server s Fetch Into Points File "$WORK/out/points.tab"
STATEMENTS
PG="PG:host=$CV_PG_HOST port=$CV_PG_PORT dbname=$CV_PG_DATABASE user=$CV_PG_USER password=$CV_PG_PASSWORD"
best() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc)" = 1 ]; then echo "$2"; else echo "$1"; fi; }
most() { if [ -z "$1" ] || [ "$2" -gt "$1" ]; then echo "$2"; else echo "$1"; fi; }
ours="" theirs="" ourPeak="" theirPeak="" old="" oldPeak=""
for i in $(seq "$RUNS"); do
  if [ -n "$BEFORE" ]; then
    rm -f "$WORK"/out/*
    /usr/bin/time -o "$WORK/time" -f "%e %M" "$BEFORE/bin/zodavozi" < "$WORK/fetch.txt" > "$WORK/log" 2>&1 || { cat "$WORK/log"; exit 1; }
    old=$(best "$old" "$(cut -d' ' -f1 "$WORK/time")")
    oldPeak=$(most "$oldPeak" "$(cut -d' ' -f2 "$WORK/time")")
  fi
  rm -f "$WORK"/out/*
  /usr/bin/time -o "$WORK/time" -f "%e %M" "$BUILD/bin/zodavozi" < "$WORK/fetch.txt" > "$WORK/log" 2>&1 || { cat "$WORK/log"; exit 1; }
  if grep -q . "$WORK/log"; then cat "$WORK/log"; exit 1; fi
  ours=$(best "$ours" "$(cut -d' ' -f1 "$WORK/time")")
  ourPeak=$(most "$ourPeak" "$(cut -d' ' -f2 "$WORK/time")")
  rm -f "$WORK"/out/*
  /usr/bin/time -o "$WORK/time" -f "%e %M" ogr2ogr -f "MapInfo File" "$WORK/out/t.tab" "$PG" -sql "$QUERY" -nln t
  theirs=$(best "$theirs" "$(cut -d' ' -f1 "$WORK/time")")
  theirPeak=$(most "$theirPeak" "$(cut -d' ' -f2 "$WORK/time")")
done
echo "zodavozi: $ours s, peak $((ourPeak / 1024)) MiB  ogr2ogr: $theirs s, peak $((theirPeak / 1024)) MiB  ratio: $(echo "scale=2; $ours / $theirs" | bc)"
if [ -n "$BEFORE" ]; then
  echo "before: $old s, peak $((oldPeak / 1024)) MiB  ratio: $(echo "scale=2; $old / $theirs" | bc)"
fi
