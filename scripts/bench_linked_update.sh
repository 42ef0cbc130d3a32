#!/bin/sh
# An Update of every row of a linked copy of a PostgreSQL table (1,000,000 rows unless told
# otherwise) saved by Commit Table (the launcher of a Release build: connect, open the copy,
# update, commit) against psql running the same UPDATE on the server, run in turns so that
# the machine's load falls on both alike. Before each run, untimed, the server's rows are
# put back as they were, the table is vacuumed and linked again (the copy made afresh, as
# a copy is linked before it is edited): every run starts from the same state. The medians and best of each, their ratios, and the peak
# memory of each are printed. Both are timed as whole processes.
#
# With a second build (an earlier commit's, say), its launcher takes its turn in the same
# runs; TIMEOUT (seconds, 600 by default) ends a launcher run that takes longer, and the
# run is then counted as that long.
#
#   CV_PG_STATE=/tmp/cv-pg-bench.env ./scripts/pg_test_server.sh start
#   CV_PG_STATE=/tmp/cv-pg-bench.env sh scripts/bench_linked_update.sh [build/release] [rows] [runs] [other build]
set -eu
. "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
export PGPASSWORD="$CV_PG_PASSWORD"
BUILD=${1:-build/release}
ROWS=${2:-1000000}
RUNS=${3:-5}
OTHER=${4:-}
TIMEOUT=${TIMEOUT:-600}
SCHEMA=${SCHEMA:-bench_link}  # the schema the table is made in
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
psql() { command psql -h "$CV_PG_HOST" -p "$CV_PG_PORT" -U "$CV_PG_USER" -d "$CV_PG_DATABASE" -v ON_ERROR_STOP=1 -q "$@"; }
psql -c "DROP SCHEMA IF EXISTS $SCHEMA CASCADE; CREATE SCHEMA $SCHEMA" \
  -c "CREATE TABLE $SCHEMA.lb (id integer PRIMARY KEY, val double precision, name varchar(12))" \
  -c "INSERT INTO $SCHEMA.lb SELECT i, i * 0.5, 'n' || i FROM generate_series(1, $ROWS) i" \
  -c "VACUUM ANALYZE $SCHEMA.lb"
CONNECTION="DRIVER={PostgreSQL Unicode};SERVER=$CV_PG_HOST;PORT=$CV_PG_PORT;DATABASE=$CV_PG_DATABASE;UID=$CV_PG_USER;PWD=$CV_PG_PASSWORD"
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
mkdir -p "$WORK/copy"
cat > "$WORK/link.txt" <<STATEMENTS
Dim n As Integer
n = Server_Connect("ODBC", "$CONNECTION")
Server n Link Table "SELECT * FROM $SCHEMA.lb" Into lb File "$WORK/copy/lb.tab"
STATEMENTS
cat > "$WORK/update.txt" <<STATEMENTS
Dim n As Integer
n = Server_Connect("ODBC", "$CONNECTION")
Open Table "$WORK/copy/lb.tab" As lb
Update lb Set val = -1
Commit Table lb
STATEMENTS
# The state every run starts from.
reset() {
  rm -f "$WORK"/copy/*
  psql -c "UPDATE $SCHEMA.lb SET val = id * 0.5" -c "VACUUM ANALYZE $SCHEMA.lb"
  "$BUILD/bin/zodavozi" < "$WORK/link.txt"
}
# The seconds and peak kilobytes of one run of the command given, as "seconds kilobytes".
timed() {
  /usr/bin/time -f "%e %M" -o "$WORK/time.txt" timeout "$TIMEOUT" "$@" > "$WORK/out.txt" 2>&1 || true
  tail -1 "$WORK/time.txt" | sed 's/^Command exited with non-zero status [0-9]*//'
}
launcher() {
  reset
  r=$(timed "$1/bin/zodavozi" < "$WORK/update.txt")
  # The one line expected: an Update of more rows than the undo keeps says so.
  if grep -v "cannot be undone" "$WORK/out.txt" | grep -q .; then cat "$WORK/out.txt" >&2; fi
  # Every row changed on the server, or the run failed.
  left=$(psql -At -c "SELECT count(*) FROM $SCHEMA.lb WHERE val <> -1")
  if [ "$left" != 0 ]; then echo "$1: $left rows not saved" >&2; fi
  echo "$r"
}
theirs() {
  reset
  timed "$(command -v psql)" -h "$CV_PG_HOST" -p "$CV_PG_PORT" -U "$CV_PG_USER" -d "$CV_PG_DATABASE" -q \
    -c "UPDATE $SCHEMA.lb SET val = -1"
}
: > "$WORK/ours" ; : > "$WORK/psql"; : > "$WORK/other"
for i in $(seq "$RUNS"); do
  launcher "$BUILD" >> "$WORK/ours"
  if [ -n "$OTHER" ]; then launcher "$OTHER" >> "$WORK/other"; fi
  theirs >> "$WORK/psql"
done
# The median (middle of the sorted times) and best of a file of "seconds kilobytes" lines.
median() { sort -n "$1" | awk '{ t[NR] = $1; m[NR] = $2 } END { print t[int((NR + 1) / 2)], m[int((NR + 1) / 2)] }'; }
best() { sort -n "$1" | head -1 | cut -d' ' -f1; }
peak() { sort -k2 -n "$1" | tail -1 | cut -d' ' -f2; }
p=$(median "$WORK/psql" | cut -d' ' -f1)
show() {
  m=$(median "$2" | cut -d' ' -f1)
  echo "$1: median $m s (best $(best "$2") s), peak $(peak "$2") KB; ratio to psql $(echo "scale=2; $m / $p" | bc)"
}
show zodavozi "$WORK/ours"
if [ -n "$OTHER" ]; then show "$OTHER" "$WORK/other"; fi
echo "psql: median $p s (best $(best "$WORK/psql") s), peak $(peak "$WORK/psql") KB"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
psql -c "DROP SCHEMA $SCHEMA CASCADE"
