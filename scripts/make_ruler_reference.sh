#!/bin/sh
# Writes core/tests/map/data/ruler_distances.txt: lengths of measured paths on the sphere
# the system measures spherical distances on (radius 6371 km, i.e. 111.19487428468 km
# per degree of arc), from GeographicLib's GeodSolve with flattening 0.
# Each line: lon1 lat1 lon2 lat2 metres. Run from the source root.
set -e
out=core/tests/map/data/ruler_distances.txt
{
  echo "# lon1 lat1 lon2 lat2 metres (GeodSolve -i -e 6371000 0)"
  while read -r lon1 lat1 lon2 lat2; do
    [ -z "$lon1" ] && continue
    m=$(echo "$lat1 $lon1 $lat2 $lon2" | GeodSolve -i -e 6371000 0 -p 6 | awk '{print $3}')
    echo "$lon1 $lat1 $lon2 $lat2 $m"
  done <<'PAIRS'
2.3522 48.8566 13.4050 52.5200
-0.1278 51.5074 2.3522 48.8566
13.4050 52.5200 37.6173 55.7558
-74.0060 40.7128 -0.1278 51.5074
151.2093 -33.8688 174.7633 -36.8485
-58.3816 -34.6037 18.4241 -33.9249
170 -45 -100 60
0 0 0.001 0.001
PAIRS
} > "$out"
echo "wrote $out"
