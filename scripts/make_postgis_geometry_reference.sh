#!/bin/sh
# The committed reference of how PostGIS sees the fixture regions when ogr2ogr loads them:
# per row its key, validity, polygon count, ring count, distinct point count and area. The
# server tests load the same rows with our own geometry values and compare.
#
# Run from the repository root with a test server started:
#   CV_PG_STATE=/tmp/cv-pg-ref.env ./scripts/pg_test_server.sh start
#   CV_PG_STATE=/tmp/cv-pg-ref.env sh scripts/make_postgis_geometry_reference.sh
set -eu
. "${CV_PG_STATE:?the state file of scripts/pg_test_server.sh}"
export PGPASSWORD="$CV_PG_PASSWORD"
FIX=../shared/fixtures
OUT=core/tests/servers/data
PG="PG:host=$CV_PG_HOST port=$CV_PG_PORT dbname=$CV_PG_DATABASE user=$CV_PG_USER password=$CV_PG_PASSWORD"
psql() { command psql -h "$CV_PG_HOST" -p "$CV_PG_PORT" -U "$CV_PG_USER" -d "$CV_PG_DATABASE" -v ON_ERROR_STOP=1 -q "$@"; }
psql -c "DROP SCHEMA IF EXISTS cv_reference CASCADE; CREATE SCHEMA cv_reference"
load() {  # fixture, table, key column
  ogr2ogr -f PostgreSQL "$PG" "$FIX/$1" -nln "cv_reference.$2" -nlt GEOMETRY -lco GEOMETRY_NAME=geom \
    -lco FID=ogc_fid -t_srs EPSG:4326 -a_srs EPSG:4326
  psql -A -F, -c "COPY (SELECT $3, ST_IsValid(geom), ST_NumGeometries(geom), ST_NRings(geom),
      ST_NPoints(ST_RemoveRepeatedPoints(geom)), round(ST_Area(geom)::numeric, 6)
    FROM cv_reference.$2 ORDER BY ogc_fid) TO STDOUT WITH CSV HEADER" > "$OUT/postgis_$2.csv"
}
load world/countries.tab countries code
load us/counties.tab counties fips
psql -c "DROP SCHEMA cv_reference CASCADE"
