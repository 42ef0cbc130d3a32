#!/bin/sh
# Writes where a pan along the meridian takes the centre of a longitude/latitude map on
# WGS 84 (core/tests/app/data/map_pan.csv), with geod as the oracle: from each starting
# latitude (at longitude -100) the distance north (positive) or south (negative) along
# azimuth 0 or 180 on the WGS 84 ellipsoid. Run from the source tree; look at the diff
# before committing the table.
set -e
out=core/tests/app/data/map_pan.csv
{
  echo "latitude,km,latitude_after"
  for case in "40 100" "40 -100" "0 500" "-33.5 250" "60 -1000" "85 300"; do
    set -- $case
    lat=$1
    km=$2
    case $km in
      -*) azimuth=180; metres=$(( -km * 1000 )) ;;
      *) azimuth=0; metres=$(( km * 1000 )) ;;
    esac
    after=$(echo "$lat -100 $azimuth $metres" | geod +ellps=WGS84 -f %.9f | awk '{print $1}')
    echo "$lat,$km,$after"
  done
} > "$out"
