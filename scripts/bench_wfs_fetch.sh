#!/usr/bin/env bash
# The layer of the WFS fetch benchmark (bench/bench_wfs_fetch.cpp): 50,000 points with a
# number and a name, served by the loopback MapServer of scripts/servers/ows.sh (started
# first; its data folder takes the layer and a map file of its own). Prints the export of
# the layer's address for the benchmark, then times GDAL's ogr2ogr fetching the same
# request into a GeoPackage, for the side-by-side figure.
# Usage: CV_SERVERS_DIR=... scripts/bench_wfs_fetch.sh
set -euo pipefail
dir="${CV_SERVERS_DIR:?the folder of scripts/test_servers.sh start}/ows/data"
[ -f "$dir/corvane.map" ] || { echo "start the map servers first (scripts/servers/ows.sh start)" >&2; exit 1; }
: "${CV_MAPSERVER_URL:?source the exports of the map servers first}"
python3 - "$dir/bench_points.csv" <<'PY'
import random, sys
random.seed(7)
with open(sys.argv[1], "w") as f:
    f.write("id,name,x,y\n")
    for i in range(50000):
        f.write("%d,point %d,%.6f,%.6f\n" % (i + 1, i + 1, random.uniform(-179, 179), random.uniform(-85, 85)))
PY
ogr2ogr -f GPKG -overwrite -nln bench_points -a_srs EPSG:4326 -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y \
  -oo AUTODETECT_TYPE=YES "$dir/bench_points.gpkg" "$dir/bench_points.csv" >&2
head -n -1 "$dir/corvane.map" | sed '/^  LAYER/,$d' > "$dir/bench.map"
cat >> "$dir/bench.map" <<MAP
  LAYER
    NAME "bench_points"
    TYPE POINT
    STATUS ON
    CONNECTIONTYPE OGR
    CONNECTION "$dir/bench_points.gpkg"
    DATA "bench_points"
    PROJECTION "init=epsg:4326" END
    TEMPLATE "query"
    METADATA "ows_title" "bench_points" "gml_include_items" "all" "gml_featureid" "id" "gml_types" "auto" END
  END
END
MAP
url="${CV_MAPSERVER_URL%%\?*}?MAP=$dir/bench.map"
echo "export CV_WFS_BENCH_URL='$url'"
out="$(mktemp -d)"
start=$(date +%s.%N)
ogr2ogr -f GPKG "$out/points.gpkg" "WFS:$url&VERSION=1.0.0" bench_points >&2
end=$(date +%s.%N)
echo "ogr2ogr: $(ogrinfo -so "$out/points.gpkg" bench_points | grep 'Feature Count') in $(echo "$end - $start" | bc) s" >&2
rm -rf "$out"
