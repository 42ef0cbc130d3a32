#!/bin/sh
# Makes the data of the spatial join benchmark (scripts/spatial_join_ratio.py): N points
# (default 1,000,000) drawn with a fixed seed over the part of the continent the US counties
# cover, in the counties' coordinate system (longitude and latitude on NAD 83), as a native
# table pts<N>.tab with an Integer id, and a SpatiaLite database join<N>.sqlite holding the
# same points and the counties of the shared fixtures (us/counties), each with its spatial
# index. Both are written by GDAL's ogr2ogr, run as a tool on the files, into the folder
# given (default build/bench-data/join). Nothing here is committed.
#   scripts/make_join_points.sh [folder] [rows]
set -e
folder=${1:-build/bench-data/join}
rows=${2:-1000000}
fixtures=${CV_FIXTURES:-$(dirname "$0")/../../shared/fixtures}
[ -f "$fixtures/us/counties.tab" ] || fixtures=/work/shared/fixtures
mkdir -p "$folder"
csv="$folder/pts$rows.csv"
python3 - "$csv" "$rows" <<'PY'
import random, sys
path, rows = sys.argv[1], int(sys.argv[2])
rnd = random.Random(47)
with open(path, "w") as f:
    f.write("id,X,Y\n")
    for i in range(1, rows + 1):
        f.write("%d,%.6f,%.6f\n" % (i, rnd.uniform(-125.0, -67.0), rnd.uniform(24.5, 49.5)))
PY
echo 'Integer,Real,Real' > "$folder/pts$rows.csvt"
rm -f "$folder/pts$rows".tab "$folder/pts$rows".dat "$folder/pts$rows".map "$folder/pts$rows".id
ogr2ogr -f "MapInfo File" "$folder/pts$rows.tab" "$csv" \
  -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4269 -nln pts
db="$folder/join$rows.sqlite"
rm -f "$db"
ogr2ogr -f SQLite -dsco SPATIALITE=YES "$db" "$fixtures/us/counties.tab" -nln counties \
  -nlt PROMOTE_TO_MULTI -lco GEOMETRY_NAME=geom -a_srs EPSG:4269
ogr2ogr -update -f SQLite "$db" "$csv" -nln pts -lco GEOMETRY_NAME=geom -a_srs EPSG:4269 \
  -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo KEEP_GEOM_COLUMNS=NO -nlt POINT
rm -f "$csv" "$folder/pts$rows.csvt"
ls -l "$folder"
