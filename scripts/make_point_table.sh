#!/bin/sh
# Makes the benchmark table of the rows code: a native table of N points (default
# 1,000,000) with an Integer id, a Float value and a Char name, in the folder given
# (default build/bench-data). The points are written as comma-delimited text by Python
# and turned into a native .TAB / .DAT / .MAP / .ID set by GDAL's ogr2ogr, run as a tool
# on the file. The table is never committed.
#   scripts/make_point_table.sh [folder] [rows]
set -e
folder=${1:-build/bench-data}
rows=${2:-1000000}
mkdir -p "$folder"
python3 - "$folder/points.csv" "$rows" <<'PY'
import random, sys
path, rows = sys.argv[1], int(sys.argv[2])
rnd = random.Random(26)
with open(path, "w") as f:
    f.write("id,value,name,X,Y\n")
    for i in range(1, rows + 1):
        f.write("%d,%.3f,p%d,%.6f,%.6f\n" % (i, rnd.uniform(0, 1000), i,
                                            rnd.uniform(-179, 179), rnd.uniform(-85, 85)))
PY
# Column types and widths for the converter.
echo 'Integer,Real,String(12),Real,Real' > "$folder/points.csvt"
rm -f "$folder"/points.tab "$folder"/points.dat "$folder"/points.map "$folder"/points.id
ogr2ogr -f "MapInfo File" "$folder/points.tab" "$folder/points.csv" \
  -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo KEEP_GEOM_COLUMNS=NO \
  -a_srs EPSG:4326 -nln points
rm -f "$folder/points.csv" "$folder/points.csvt"
ls -l "$folder"
