#!/bin/sh
# Writes the distance between a point and the nearest side of a rectangle in the US states'
# Albers system (core/tests/app/data/nearest_albers.csv), with cs2cs and geod as the
# oracles: the point (50000, 50000) and the middle of the rectangle's near side
# (300000, 50000) are taken into longitude and latitude on NAD 83 by cs2cs, and geod
# measures them on the sphere of radius 6370997 m (the spherical distances' earth); the
# plane distance is their difference in x. Run from the source tree; look at the diff
# before committing the table.
set -e
out=core/tests/app/data/nearest_albers.csv
albers='+proj=aea +lat_0=23 +lon_0=-96 +lat_1=29.5 +lat_2=45.5 +datum=NAD83 +units=m'
lonlat=$(printf '50000 50000\n300000 50000\n' | cs2cs -f %.9f $albers +to +proj=longlat +datum=NAD83)
spherical=$(echo "$lonlat" | awk 'NR == 1 {lon1 = $1; lat1 = $2} NR == 2 {print lat1, lon1, $2, $1}' |
            geod -I +a=6370997 +b=6370997 -f %.6f +units=km | awk '{print $3}')
{
  echo "spherical_km,cartesian_km"
  echo "$spherical,250"
} > "$out"
