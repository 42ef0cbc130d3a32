#!/bin/sh
# Reference positions for the map Paste test: the first nodes of Utah and Nevada of the
# fixture us/states (Albers, NAD 83) in UTM zone 12 on NAD 83, as GDAL and PROJ put them.
# Writes core/tests/map/data/map_paste_utm.csv (name, node, x, y).
#   apt-get install -y gdal-bin
#   sh scripts/make_map_paste_reference.sh
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fixtures=${CV_FIXTURES:-/work/shared/fixtures}
out="$root/core/tests/map/data/map_paste_utm.csv"
ogr2ogr -t_srs "+proj=utm +zone=12 +datum=NAD83 +units=m" -f CSV /vsistdout/ "$fixtures/us/states.tab" \
  -where "name IN ('Utah','Nevada')" -lco GEOMETRY=AS_WKT |
  python3 -c '
import csv, re, sys
rows = list(csv.DictReader(sys.stdin))
print("name,node,x,y")
for r in sorted(rows, key=lambda r: r["name"]):
    nums = re.findall(r"-?[0-9.]+ -?[0-9.]+", r["WKT"])
    for i, pair in enumerate(nums[:4]):
        x, y = pair.split()
        print("%s,%d,%.3f,%.3f" % (r["name"], i + 1, float(x), float(y)))
' > "$out"
echo "wrote $out"
