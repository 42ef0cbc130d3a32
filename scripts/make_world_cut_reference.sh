#!/bin/sh
# Writes where a world map in a cylinder or a pseudo-cylinder puts a few nodes of objects
# stored past 180 E (core/tests/map/data/world_cut_points.csv), with gdaltransform as the
# oracle: PROJ brings a longitude into the half turn either side of the central meridian,
# as the map draws it. Each line: projection name, central meridian, longitude, latitude,
# x, y (metres). Run from the source tree; look at the diff before committing the table.
set -e
out=core/tests/map/data/world_cut_points.csv
# The nodes: inside the region 170..190 E by 30..10 S, on the line 160..200 E at 40 N,
# the point at 185 E 10 N, on the polyline from 165 E through 175 E to 176 W at 20 N, on
# the 180th meridian stored as -180 (35..90 N) and as 180 (90..35 S), in the middle of a
# text at 186..193 E by 50..45 S.
points="175 -20
185 -20
165 40
195 40
185 10
170 20
182 20
-180 60
180 -60
189.5 -47.5"
{
  echo "# name,lon0,lon,lat,x,y: gdaltransform from EPSG:4326"
  for p in "robinson|+proj=robin +R=6378137" "mercator|+proj=merc +datum=WGS84" \
           "mollweide|+proj=moll +R=6378137" "sinusoidal|+proj=sinu +R=6378137" \
           "eckert4|+proj=eck4 +R=6378137" "eckert6|+proj=eck6 +R=6378137" \
           "miller|+proj=mill +R=6378137" "gall|+proj=gall +R=6378137" \
           "equalarea|+proj=cea +lat_ts=30 +R=6378137"; do
    name=${p%%|*}
    proj=${p#*|}
    for lon0 in 0 150 -100; do
      echo "$points" | while read -r lon lat; do
        set -- $(echo "$lon $lat" | gdaltransform -s_srs EPSG:4326 \
                 -t_srs "$proj +lon_0=$lon0 +units=m +no_defs" -output_xy)
        printf '%s,%s,%s,%s,%.3f,%.3f\n' "$name" "$lon0" "$lon" "$lat" "$1" "$2"
      done
    done
  done
} > "$out"

# The shapes past 180 E (core/tests/map/data/world_cut_shapes.csv), each line as above:
# on conic maps about 0 (the Albers and the Lambert of the drawing test), the nodes of the
# region, the line, the polyline and the point above and the middle of a region wholly past
# the meridian at 185..195 E by 50..60 N; on the cylinder and pseudo-cylinder maps, the
# middles of a rectangle (185..195 E by 60..50 S), a rounded rectangle (200..210 E), an
# ellipse (185..195 E by 75..65 S), the top of an arc's upper half (200..210 E) and the
# middle of a polyline along the equator from 190 to 250 E that a label follows.
out=core/tests/map/data/world_cut_shapes.csv
conic_points="175 -20
185 -20
165 40
195 40
185 10
170 20
182 20
190 55"
shape_points="190 -55
205 -55
190 -70
205 -65
220 0"
{
  echo "# name,lon0,lon,lat,x,y: gdaltransform from EPSG:4326"
  for p in "albers|+proj=aea +lat_0=0 +lat_1=20 +lat_2=60 +datum=WGS84" \
           "lambert|+proj=lcc +lat_0=10 +lat_1=20 +lat_2=60 +datum=WGS84"; do
    name=${p%%|*}
    proj=${p#*|}
    echo "$conic_points" | while read -r lon lat; do
      set -- $(echo "$lon $lat" | gdaltransform -s_srs EPSG:4326 \
               -t_srs "$proj +lon_0=0 +units=m +no_defs" -output_xy)
      printf '%s,%s,%s,%s,%.3f,%.3f\n' "$name" 0 "$lon" "$lat" "$1" "$2"
    done
  done
  for p in "robinson|+proj=robin +R=6378137" "mercator|+proj=merc +datum=WGS84" \
           "mollweide|+proj=moll +R=6378137" "sinusoidal|+proj=sinu +R=6378137"; do
    name=${p%%|*}
    proj=${p#*|}
    for lon0 in 0 150 -100; do
      echo "$shape_points" | while read -r lon lat; do
        set -- $(echo "$lon $lat" | gdaltransform -s_srs EPSG:4326 \
                 -t_srs "$proj +lon_0=$lon0 +units=m +no_defs" -output_xy)
        printf '%s,%s,%s,%s,%.3f,%.3f\n' "$name" "$lon0" "$lon" "$lat" "$1" "$2"
      done
    done
  done
  # Where a Mercator map about 0 ends: the half width of the map (x of 180 E), and the
  # parallel whose northing is that (the map of the world is square), as gdaltransform's
  # inverse gives it; with the middle of a cap at 20 E 80 S and the meridian 60 W.
  merc="+proj=merc +datum=WGS84 +lon_0=0 +units=m +no_defs"
  set -- $(echo "180 0" | gdaltransform -s_srs EPSG:4326 -t_srs "$merc" -output_xy)
  half=$1
  printf 'mercator_edge,0,180,0,%.3f,%.3f\n' "$1" "$2"
  set -- $(echo "0 $half" | gdaltransform -i -s_srs EPSG:4326 -t_srs "$merc" -output_xy)
  printf 'mercator_edge,0,0,%.9f,0.000,%.3f\n' "$2" "$half"
  for p in "20 -80" "-60 0"; do
    set -- $(echo "$p" | gdaltransform -s_srs EPSG:4326 -t_srs "$merc" -output_xy)
    printf 'mercator_edge,0,%s,%s,%.3f,%.3f\n' ${p% *} ${p#* } "$1" "$2"
  done
} > "$out"
