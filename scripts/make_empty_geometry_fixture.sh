#!/bin/sh
# An interchange pair with empty geometries, as GDAL/OGR's MapInfo driver writes it from
# features whose geometry has no nodes: a line without nodes becomes "Pline 0", a polygon
# with an empty ring a region whose second ring counts 0 nodes. Stored under the pair's
# extensions .cvf/.cvd in core/tests/interchange/data/ogr_empty/. The driver cannot read
# its own "Pline 0" back, so the reference is the source text: the names, and which rows
# have an object. Run from the source tree; the outputs are committed, no test runs
# ogr2ogr.
set -eu
out=core/tests/interchange/data/ogr_empty
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/empties.csv" <<'CSV'
name,WKT
first,POINT (1 2)
no nodes,LINESTRING EMPTY
empty ring,"POLYGON ((0 0,0 1,1 1,0 0),EMPTY)"
last,POINT (3 4)
CSV
printf 'String(20),WKT\n' > "$tmp/empties.csvt"
ogr2ogr -f "MapInfo File" "$tmp/empties.mif" "$tmp/empties.csv" -oo KEEP_GEOM_COLUMNS=NO -a_srs EPSG:4326
cp "$tmp/empties.mif" "$out/empties.cvf"
cp "$tmp/empties.mid" "$out/empties.cvd"
