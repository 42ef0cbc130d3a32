#!/bin/sh
# Writes the extents Zoom Entire must fit when a layer is drawn in another system than its
# table's (core/tests/map/data/zoom_entire_extents.csv), with ogr2ogr as the oracle: each
# fixture table is reprojected into the map's system and ogrinfo reports the extent of its
# objects. Run from the source tree; look at the diff before committing the table.
set -e
fixtures=${CV_FIXTURES_DIR:-/work/shared/fixtures}
out=core/tests/map/data/zoom_entire_extents.csv
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
albers=$(gdalsrsinfo -o proj4 "$fixtures/us/states.tab" | grep '+proj')
# name|table|CoordSys clause of the map ("states" for the states table's own)|PROJ target
cases='places_albers|world/places|states|'"$albers"'
counties_albers|us/counties|states|'"$albers"'
states_mercator|us/states|CoordSys Earth Projection 10, 104, "m", 0|+proj=merc +lon_0=0 +datum=WGS84 +units=m +no_defs
states_robinson|us/states|CoordSys Earth Projection 12, 104, "m", 0|+proj=robin +lon_0=0 +datum=WGS84 +units=m +no_defs
countries_albers|world/countries|states|'"$albers"
{
  echo "# name|table|map system|x1|y1|x2|y2: the objects' extent in the map's system (ogr2ogr, ogrinfo)"
  echo "$cases" | while IFS='|' read -r name table clause target; do
    ogr2ogr -f GeoJSON "$tmp/$name.json" "$fixtures/$table.tab" -t_srs "$target"
    ext=$(ogrinfo -so -al "$tmp/$name.json" | sed -n 's/^Extent: (\(.*\), \(.*\)) - (\(.*\), \(.*\))$/\1|\2|\3|\4/p')
    echo "$name|$table|$clause|$ext"
  done
} > "$out"
