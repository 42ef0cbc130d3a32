#!/bin/sh
# The committed reference of what ogr2ogr reads back from a PostGIS table that the system
# wrote: the US states copied to the server by Commit Table ... Type ODBC, then opened as
# a live table, one object changed, one row with its object added and one row deleted,
# and the edits saved by Commit Table. ogr2ogr writes the rows (key, name, geometry as
# WKT) to data/live_saved_states.csv; the server tests make the same edits and compare
# their objects with these geometries.
#
# Run from the repository root with a test server started and a build made:
#   CV_PG_STATE=/tmp/cv-pg-ref.env ./scripts/pg_test_server.sh start
#   CV_PG_STATE=/tmp/cv-pg-ref.env sh scripts/make_live_objects_reference.sh [build/release]
set -eu
. "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
export PGPASSWORD="$CV_PG_PASSWORD"
BUILD=${1:-build/asan}
FIX=$(cd ../shared/fixtures && pwd)
OUT=core/tests/servers/data
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PG="PG:host=$CV_PG_HOST port=$CV_PG_PORT dbname=$CV_PG_DATABASE user=$CV_PG_USER password=$CV_PG_PASSWORD"
psql() { command psql -h "$CV_PG_HOST" -p "$CV_PG_PORT" -U "$CV_PG_USER" -d "$CV_PG_DATABASE" -v ON_ERROR_STOP=1 -q "$@"; }
psql -c "DROP SCHEMA IF EXISTS cv_reference CASCADE; CREATE SCHEMA cv_reference"
CONNECTION="DRIVER={PostgreSQL Unicode};SERVER=$CV_PG_HOST;PORT=$CV_PG_PORT;DATABASE=$CV_PG_DATABASE;UID=$CV_PG_USER;PWD=$CV_PG_PASSWORD;BoolsAsChar=0"
HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_DATA_HOME=$WORK/data "$BUILD/bin/zodavozi" <<STATEMENTS
Dim n As Integer
n = Server_Connect("ODBC", "$CONNECTION")
Open Table "$FIX/us/states.tab" As native
Commit Table native As "$WORK/linked.tab" Type ODBC Connection n Table "cv_reference.saved_states"
Register Table "cv_reference.saved_states" Type ODBC Table "SELECT ""SF_MEMBER"", name FROM cv_reference.saved_states" Connection Handle n Into "$WORK/live.tab"
Open Table "$WORK/live.tab" As live
Update live Set obj = CreateCircle(-100, 40, 50) Where RowID = 2
Insert Into live (name, obj) Values ("Nowhere", CreateCircle(-90, 35, 20))
Delete From live Where RowID = 3
Commit Table live
STATEMENTS
ogr2ogr -f CSV "$WORK/saved.csv" "$PG" -lco GEOMETRY=AS_WKT \
  -sql 'SELECT "SF_MEMBER" AS k, name, geom FROM cv_reference.saved_states ORDER BY "SF_MEMBER"'
cp "$WORK/saved.csv" "$OUT/live_saved_states.csv"
psql -c "DROP SCHEMA cv_reference CASCADE"
