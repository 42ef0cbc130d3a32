#!/bin/sh
# Makes the benchmark table of repeated names: a native table names.tab of N rows (default
# 1,000,000) with an Integer id, a Float value and a Char name drawn with a fixed seed from
# the thousand names "n0" ... "n999" (about a thousand rows each; another count of names
# given third: 10000 gives about a hundred rows a name), and names.sqlite beside it
# holding the same rows as the table big with an index on name. The rows are written as
# comma-delimited text by Python, turned into the native table by GDAL's ogr2ogr and into
# the database by sqlite3, both run as tools on the file. The index of the native table is
# made by the benchmarks that use it (Create Index). Nothing here is committed.
#   scripts/make_name_table.sh [folder] [rows] [names]
set -e
folder=${1:-build/bench-data}
rows=${2:-1000000}
names=${3:-1000}
mkdir -p "$folder"
python3 - "$folder/names.csv" "$rows" "$names" <<'PY'
import random, sys
path, rows, names = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rnd = random.Random(31)
with open(path, "w") as f:
    f.write("id,value,name\n")
    for i in range(1, rows + 1):
        f.write("%d,%.3f,n%d\n" % (i, rnd.uniform(0, 1000), rnd.randrange(names)))
PY
echo 'Integer,Real,String(8)' > "$folder/names.csvt"
rm -f "$folder"/names.tab "$folder"/names.dat "$folder"/names.map "$folder"/names.id "$folder"/names.ind
ogr2ogr -f "MapInfo File" "$folder/names.tab" "$folder/names.csv" -nln names
rm -f "$folder/names.sqlite"
sqlite3 "$folder/names.sqlite" <<SQL
CREATE TABLE big (id INTEGER, value REAL, name TEXT);
.mode csv
.import --skip 1 $folder/names.csv big
CREATE INDEX big_name ON big (name);
SQL
rm -f "$folder/names.csv" "$folder/names.csvt"
ls -l "$folder"/names.*
