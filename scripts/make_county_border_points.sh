#!/bin/sh
# Six points that lie on the line two US counties share, with GEOS's answers for them
# (core/tests/queries/data/county_border/): the points (drawn by the spatial join
# benchmark's generator, scripts/make_join_points.sh, ids as there) are written by
# GDAL's ogr2ogr as a native table pts.tab on the grid such tables keep, and SpatiaLite
# (through GEOS) lists, for every county of the shared fixtures whose rectangle holds
# one of them, whether the county covers the point (ST_Covers: boundary included) and
# whether the point is within it (ST_Within: the interior only), into
# county_border_points.csv. Run from the source tree; look at the diff before committing.
set -e
fixtures=${CV_FIXTURES_DIR:-/work/shared/fixtures}
out=core/tests/queries/data/county_border
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/pts.csv" <<'CSV'
id,X,Y
1040367,-98.467190,27.141300
1179719,-104.562560,46.684662
1700985,-93.050945,43.736352
2665468,-99.471217,32.514472
7585902,-94.026625,45.822166
9054276,-86.250863,40.910063
CSV
echo 'Integer,Real,Real' > "$tmp/pts.csvt"
mkdir -p "$out"
rm -f "$out"/pts.tab "$out"/pts.dat "$out"/pts.map "$out"/pts.id
ogr2ogr -f "MapInfo File" "$out/pts.tab" "$tmp/pts.csv" \
  -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4269 -nln pts
db="$tmp/border.sqlite"
ogr2ogr -f SQLite -dsco SPATIALITE=YES "$db" "$fixtures/us/counties.tab" -nln counties \
  -nlt PROMOTE_TO_MULTI -lco GEOMETRY_NAME=geom -a_srs EPSG:4269
ogr2ogr -update -f SQLite "$db" "$out/pts.tab" -nln pts -lco GEOMETRY_NAME=geom -nlt POINT
{
  echo "# id,fips,covers,within: SpatiaLite $(sqlite3 -cmd '.load mod_spatialite' "$db" 'SELECT spatialite_version()') with GEOS $(sqlite3 -cmd '.load mod_spatialite' "$db" 'SELECT geos_version()')"
  sqlite3 -csv -cmd '.load mod_spatialite' "$db" \
    "SELECT p.id, c.fips, ST_Covers(c.geom, p.geom), ST_Within(p.geom, c.geom) FROM pts p, counties c
     WHERE MbrIntersects(p.geom, c.geom) ORDER BY p.id, c.fips;"
} > "$out/county_border_points.csv"
