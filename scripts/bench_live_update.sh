#!/bin/sh
# An Update of every row of a live PostgreSQL table of 50,000 rows saved by Commit Table
# (the launcher of a Release build: connect, open, update, commit) against psql running the
# same UPDATE on the server, run in turns so that the machine's load falls on both alike;
# the median and the best of each, their ratios and the median of the ratios of each turn's
# pair are printed. Both are timed as whole processes, each run on the same two cores
# (taskset, when there is one; CORES sets them, 0 and 1 unless set).
# RUNS turns are taken (7 unless set). Each Commit must have sent the single UPDATE (a
# trigger counts the statements): one that compared rows one by one stops the bench. (The
# launcher's Commit is the line after its Update: the two run as one server transaction,
# the Update's UPDATE committed by the Commit, with no copy of the rows as found.)
#
# With a second build (an earlier commit's, say), its launcher takes its turn in the same
# runs and its best and ratio are printed beside, so that the two compare under one load.
#
# With FILE=1 the launcher's Update and Commit are the lines of a workspace it runs by Run
# Application (the Update is told its Commit there as on the input's lines).
#
# With WAITS=1 the cluster logs every statement and session while the runs go (its settings
# put back after them), and scripts/live_update_waits.py prints where the sessions' time went
# from that log (the logging costs each statement a little: such runs are not the row's).
#
#   CV_PG_STATE=/tmp/cv-pg-bench.env ./scripts/pg_test_server.sh start
#   CV_PG_STATE=/tmp/cv-pg-bench.env sh scripts/bench_live_update.sh [build/release] [rows] [other build]
set -eu
. "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
export PGPASSWORD="$CV_PG_PASSWORD"
BUILD=${1:-build/release}
ROWS=${2:-50000}
OTHER=${3:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PSQL="psql -h $CV_PG_HOST -p $CV_PG_PORT -U $CV_PG_USER -d $CV_PG_DATABASE -v ON_ERROR_STOP=1 -q"
psql() { command $PSQL "$@"; }
psql -c "DROP SCHEMA IF EXISTS bench_update CASCADE; CREATE SCHEMA bench_update" \
  -c "CREATE TABLE bench_update.rows (id integer PRIMARY KEY, value double precision, name varchar(12))" \
  -c "INSERT INTO bench_update.rows SELECT i, i * 0.5, 'n' || i FROM generate_series(1, $ROWS) i" \
  -c "ANALYZE bench_update.rows" \
  -c "CREATE TABLE bench_update.statements (n integer)" \
  -c "CREATE FUNCTION bench_update.counted() RETURNS trigger LANGUAGE plpgsql AS \$\$ BEGIN INSERT INTO bench_update.statements VALUES (1); RETURN NULL; END \$\$" \
  -c "CREATE TRIGGER counted AFTER UPDATE ON bench_update.rows FOR EACH STATEMENT EXECUTE FUNCTION bench_update.counted()"
CONNECTION="DRIVER={PostgreSQL Unicode};SERVER=$CV_PG_HOST;PORT=$CV_PG_PORT;DATABASE=$CV_PG_DATABASE;UID=$CV_PG_USER;PWD=$CV_PG_PASSWORD"
export HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data
cat > "$WORK/register.txt" <<STATEMENTS
Dim n As Integer
n = Server_Connect("ODBC", "$CONNECTION")
Register Table "bench_update.rows" Type ODBC Table "SELECT * FROM bench_update.rows" Connection Handle n Into "$WORK/rows.tab"
STATEMENTS
"$BUILD/bin/zodavozi" < "$WORK/register.txt"
cat > "$WORK/update.txt" <<STATEMENTS
Dim n As Integer
n = Server_Connect("ODBC", "$CONNECTION")
Open Table "$WORK/rows.tab" As rows
Update rows Set value = value + 1
Commit Table rows
STATEMENTS
if [ "${FILE:-0}" = 1 ]; then
  printf '!Workspace\n!Version 950\n!Charset WindowsLatin1\nUpdate rows Set value = value + 1\nCommit Table rows\n' \
    > "$WORK/update.lxf"
  head -n 3 "$WORK/update.txt" > "$WORK/open.txt"
  { cat "$WORK/open.txt"; echo "Run Application \"$WORK/update.lxf\""; } > "$WORK/update.txt"
fi
now() { date +%s.%N; }
WAITS=${WAITS:-0}
log_settings() {
  if [ "$1" = on ]; then
    psql -c "ALTER SYSTEM SET log_min_duration_statement = 0" -c "ALTER SYSTEM SET log_connections = on" \
      -c "ALTER SYSTEM SET log_disconnections = on" -c "ALTER SYSTEM SET log_line_prefix = '%m [%p] %a '"
  else
    psql -c "ALTER SYSTEM RESET log_min_duration_statement" -c "ALTER SYSTEM RESET log_connections" \
      -c "ALTER SYSTEM RESET log_disconnections" -c "ALTER SYSTEM RESET log_line_prefix"
  fi
  psql -At -c "SELECT pg_reload_conf()" > /dev/null
}
LOG="$(dirname "${CV_PG_DATA:-.}")/server.log"
if [ "$WAITS" = 1 ]; then
  [ -f "$LOG" ] || { echo "no server log at $LOG" >&2; exit 1; }
  log_settings on
  trap 'log_settings off; rm -rf "$WORK"' EXIT
  logged_from=$(($(wc -l < "$LOG") + 1))
fi
RUNS=${RUNS:-7}
CORES=${CORES:-0,1}
# The seconds each timed process waits before it starts (SETTLE, none unless set): the
# server's work after the last UPDATE (its WAL written in the background, the session
# ended) then falls before the process, not on its login and first statements. Without
# it the process that starts sooner after the other's UPDATE meets more of that work.
SETTLE=${SETTLE:-0}
settle() { if [ "$SETTLE" != 0 ]; then sleep "$SETTLE"; fi; }
pin=""
if command -v taskset > /dev/null; then pin="taskset -c $CORES"; fi
# The UPDATE statements run on the table since the last call (a trigger counts them).
statements() { psql -At -c "WITH d AS (DELETE FROM bench_update.statements RETURNING 1) SELECT count(*) FROM d"; }
# One run of a launcher, its time in seconds.
launcher() {
  statements > /dev/null
  settle
  s=$(now); $pin "$1/bin/zodavozi" < "$WORK/update.txt" > "$WORK/out.txt" 2>&1; e=$(now)
  # The one line expected: an Update of more rows than the undo keeps says so.
  if grep -v "cannot be undone" "$WORK/out.txt" | grep -q .; then cat "$WORK/out.txt" >&2; exit 1; fi
  # The Commit timed is the single UPDATE: the rows left to it are compared one by one (a
  # transaction running on the server across the Update, an autovacuum's ANALYZE say,
  # leaves them so), which is another work.
  n=$(statements)
  if [ "$n" != 1 ]; then echo "$1: the Commit ran $n UPDATE statements, not the single one" >&2; exit 1; fi
  echo "$e - $s" | bc
}
# The median and the least of the times in a file, one a line.
median() { sort -n "$1" | awk '{ t[NR] = $1 } END { if (NR % 2) print t[(NR + 1) / 2]; else print (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }
best() { sort -n "$1" | head -n 1; }
: > "$WORK/ours"; : > "$WORK/theirs"; : > "$WORK/other"
i=0
while [ "$i" -lt "$RUNS" ]; do
  launcher "$BUILD" >> "$WORK/ours"
  if [ -n "$OTHER" ]; then launcher "$OTHER" >> "$WORK/other"; fi
  settle
  s=$(now); $pin $PSQL -c "UPDATE bench_update.rows SET value = value + 1"; e=$(now)
  echo "$e - $s" | bc >> "$WORK/theirs"
  i=$((i + 1))
done
# Every run added 1 to every row, ours and psql's alike.
per=2
if [ -n "$OTHER" ]; then per=3; fi
psql -At -c "SELECT count(*) FROM bench_update.rows WHERE value <> id * 0.5 + $((RUNS * per))"
ratio() { echo "scale=2; $1 / $2" | bc; }
# The median of the ratios of each turn's pair (A's time over B's in the same turn).
pairs() { paste "$1" "$2" | awk '{ print $1 / $2 }' > "$WORK/pairs"; median "$WORK/pairs"; }
m=$(median "$WORK/theirs"); b=$(best "$WORK/theirs")
echo "psql: median $m s, best $b s"
echo "zodavozi: median $(median "$WORK/ours") s, best $(best "$WORK/ours") s; ratio of medians $(ratio "$(median "$WORK/ours")" "$m"), of bests $(ratio "$(best "$WORK/ours")" "$b"); median of the pairs' ratios $(pairs "$WORK/ours" "$WORK/theirs")"
if [ -n "$OTHER" ]; then
  echo "$OTHER: median $(median "$WORK/other") s, best $(best "$WORK/other") s; ratio of medians $(ratio "$(median "$WORK/other")" "$m"), of bests $(ratio "$(best "$WORK/other")" "$b"); median of the pairs' ratios $(pairs "$WORK/other" "$WORK/theirs")"
  echo "zodavozi against $OTHER: median of the pairs' ratios $(pairs "$WORK/ours" "$WORK/other")"
fi
if [ "$WAITS" = 1 ]; then
  tail -n "+$logged_from" "$LOG" > "$WORK/server.log"
  python3 "$(dirname "$0")/live_update_waits.py" "$WORK/server.log"
fi
psql -c "DROP SCHEMA bench_update CASCADE"
