#!/usr/bin/env bash
# References of the WFS tables' tests: what GDAL/OGR's WFS driver reads from the loopback
# map servers (scripts/servers/ows.sh) for the same feature types: each feature's name and
# its geometry's bounding rectangle, in the server's order.
# Usage: source the servers' exports, then scripts/make_wfs_references.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$here/core/tests/webservices/data/wfs"
mkdir -p "$out"
: "${CV_MAPSERVER_URL:?start the map servers first}" "${CV_QGIS_SERVER_URL:?start the map servers first}"
ref() {  # name url version layer geometry-column [north-first]
  local x=X y=Y
  # OGR keeps a WFS 1.1 answer's north-first positions as they came: its X is the latitude.
  if [ "${6:-}" = north-first ]; then x=Y y=X; fi
  ogr2ogr -f CSV "/vsistdout/" "WFS:$2&VERSION=$3" -dialect SQLite \
    -sql "SELECT name, ST_Min$x($5) AS x1, ST_Min$y($5) AS y1, ST_Max$x($5) AS x2, ST_Max$y($5) AS y2 FROM $4" \
    2>/dev/null > "$out/$1.csv"
}
ref mapserver_states "$CV_MAPSERVER_URL" 1.0.0 states msGeometry
ref qgis_states "$CV_QGIS_SERVER_URL" 1.1.0 states geometry north-first
ref qgis_places "$CV_QGIS_SERVER_URL" 1.0.0 places geometry
