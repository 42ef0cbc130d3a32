#!/usr/bin/env bash
# References of the Web Mercator system (EPSG:3857) of the projection file: PROJ's cs2cs
# projects WGS 84 longitudes and latitudes (east, the equator, both hemispheres, near the
# system's latitude limit and the antimeridian) into it. Lines: longitude latitude x y.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/../core/tests/webservices/data/web_mercator_points.txt"
points="0 0
10 50
-120.5 -33.25
179.9 85
-179.9 -85
2.3522 48.8566
151.2093 -33.8688
-74.006 40.7128"
echo "$points" | while read -r lon lat; do
  echo "$lat $lon" | cs2cs -f %.4f EPSG:4326 EPSG:3857 | awk -v lon="$lon" -v lat="$lat" '{print lon, lat, $1, $2}'
done >"$out"
