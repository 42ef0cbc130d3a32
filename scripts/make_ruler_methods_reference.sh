#!/bin/sh
# Writes core/tests/app/data/ruler_methods.csv: what the ruler measures along a path of three
# clicked points in maps of three kinds of system, by each method the system allows, with
# PROJ's cs2cs and geod as the oracles.
# - albers: the US states' Albers system (NAD 83, metres). Spherical: the points taken into
#   longitude and latitude on NAD 83 by cs2cs (the inverse projection), then the great
#   circles between them measured by geod on the sphere of radius 6370997 m (the earth every
#   spherical distance is measured on). Cartesian: the plane distances of the points.
# - lonlat: longitude and latitude (WGS 84): geod on the same sphere.
# - plane: a non-earth system in metres: the plane distances.
# The points are the map coordinates of the pixels (300, 200), (360, 240) and (400, 330) of
# the test's views (map_tool_events_launcher_test.cpp); the test checks that it clicked
# these coordinates. Distances are in miles (international, 1609.344 m) for the earth
# systems and in metres for the plane. Each line: system, method, the three points, the
# first segment, the whole path. Run from the source root; look at the diff before
# committing the table.
set -e
out=core/tests/app/data/ruler_methods.csv
albers='+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +datum=NAD83 +units=m'

# The great circles of a path of "lon lat" lines, in metres: one length a segment.
sphere() {
  awk 'NR > 1 {print lat, lon, $2, $1} {lon = $1; lat = $2}' | geod -I +a=6370997 +b=6370997 +units=m -f %.6f |
    awk '{print $3}'
}
# The plane lengths of a path of "x y" lines.
plane() {
  awk 'NR > 1 {printf "%.6f\n", sqrt(($1 - x) ^ 2 + ($2 - y) ^ 2)} {x = $1; y = $2}'
}
# "system,method,points,first,total" from the points and the segment lengths (scaled).
row() {
  system=$1 method=$2 points=$3 lengths=$4 scale=$5
  echo "$lengths" | awk -v s="$system" -v m="$method" -v p="$points" -v k="$scale" '
    {d[NR] = $1 / k; t += d[NR]}
    END {printf "%s,%s,%s,%.6f,%.6f\n", s, m, p, d[1], t}'
}
csv() { echo "$1" | awk '{printf "%s%s,%s", (NR > 1 ? "," : ""), $1, $2}'; }

states='-624536.997208 2049073.994417
-250926.005583 1800000.000000
-1852.011166 1239583.512562'
world='-99.454962 41.261435
-95.090077 39.000000
-92.180153 33.911771'
flat='4750.000000 5500.000000
5500.000000 5000.000000
6000.000000 3875.000000'

statesLonLat=$(echo "$states" | cs2cs -f %.12f $albers +to +proj=longlat +datum=NAD83 | awk '{print $1, $2}')
{
  echo "system,method,x1,y1,x2,y2,x3,y3,first,total"
  row albers spherical "$(csv "$states")" "$(echo "$statesLonLat" | sphere)" 1609.344
  row albers cartesian "$(csv "$states")" "$(echo "$states" | plane)" 1609.344
  row lonlat spherical "$(csv "$world")" "$(echo "$world" | sphere)" 1609.344
  row plane cartesian "$(csv "$flat")" "$(echo "$flat" | plane)" 1
} > "$out"
echo "wrote $out"
