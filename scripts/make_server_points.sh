#!/bin/sh
# Loads the benchmark point table into the test PostgreSQL server: bench_points.points,
# N rows (default 1,000,000) of an integer id, a float value, a varchar name, x and y and
# a PostGIS point of x and y (EPSG:4326), made by the same generator as
# make_point_table.sh. The server's settings come from scripts/pg_test_server.sh (its
# state file is read when CV_PG_PORT is not set).
#   scripts/make_server_points.sh [rows]
set -e
rows=${1:-1000000}
if [ -z "$CV_PG_PORT" ]; then
  . "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
fi
export PGPASSWORD="$CV_PG_PASSWORD"
psql="psql -h $CV_PG_HOST -p $CV_PG_PORT -U $CV_PG_USER -d $CV_PG_DATABASE -v ON_ERROR_STOP=1 -q"
$psql -c "DROP SCHEMA IF EXISTS bench_points CASCADE" -c "CREATE SCHEMA bench_points" \
  -c "CREATE TABLE bench_points.points (id integer PRIMARY KEY, value double precision,
      name varchar(12), x double precision, y double precision)"
python3 - "$rows" <<'PY' | $psql -c "COPY bench_points.points FROM STDIN WITH (FORMAT csv)"
import random, sys
rows = int(sys.argv[1])
rnd = random.Random(26)
out = sys.stdout
for i in range(1, rows + 1):
    out.write("%d,%.3f,p%d,%.6f,%.6f\n" % (i, rnd.uniform(0, 1000), i,
                                          rnd.uniform(-179, 179), rnd.uniform(-85, 85)))
PY
$psql -c "ALTER TABLE bench_points.points ADD COLUMN geom geometry(Point, 4326)" \
  -c "UPDATE bench_points.points SET geom = ST_SetSRID(ST_MakePoint(x, y), 4326)" \
  -c "VACUUM ANALYZE bench_points.points"
$psql -t -c "SELECT count(*) FROM bench_points.points"
