#!/bin/sh
# Point shapefiles in projected systems whose .prj files ogr2ogr writes as ESRI text, for
# reading those files' coordinate systems:
#   web_mercator.*   EPSG:3857, the web maps' Mercator on the sphere of radius 6378137
#   world_mercator.* EPSG:3395, the Mercator on the WGS 84 ellipsoid
#   mercator_41.*    EPSG:3994, the Mercator with its true scale at 41 degrees south
#   europe_laea.*    EPSG:3035, the Lambert azimuthal equal-area of Europe (with its false
#                    easting and northing)
#   arctic_ps.*      EPSG:3413, the polar stereographic of the sea-ice grids, true scale at
#                    70 degrees north
#   antarctic_ps.*   EPSG:3031, the Antarctic polar stereographic, true scale at 71 south
#   world_eqdc.*    ESRI:54027, the equidistant conic of the world (parallels 60 and 60)
# all made by ogr2ogr from places.csv (longitude and latitude on WGS 84), which is also the
# reference: a point read back through the .prj has the place's longitude and latitude.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/interchange/data/projected_shp
mkdir -p "$out"
cat > "$out/places.csv" <<'CSV'
name,lon,lat
Reykjavik,-21.9426,64.1466
Tromso,18.9553,69.6492
Lisbon,-9.1393,38.7223
Athens,23.7275,37.9838
Helsinki,24.9384,60.1699
CSV
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/places.vrt" <<VRT
<OGRVRTDataSource><OGRVRTLayer name="places">
<SrcDataSource>$PWD/$out/places.csv</SrcDataSource>
<GeometryType>wkbPoint</GeometryType><LayerSRS>EPSG:4326</LayerSRS>
<GeometryField encoding="PointFromColumns" x="lon" y="lat"/>
</OGRVRTLayer></OGRVRTDataSource>
VRT
for pair in web_mercator:EPSG:3857 world_mercator:EPSG:3395 mercator_41:EPSG:3994 europe_laea:EPSG:3035 \
            arctic_ps:EPSG:3413 antarctic_ps:EPSG:3031 world_eqdc:ESRI:54027; do
  name=${pair%%:*}
  code=${pair#*:}
  ogr2ogr -f "ESRI Shapefile" -t_srs "$code" -select name "$tmp/$name.shp" "$tmp/places.vrt"
  for ext in shp shx dbf prj; do cp "$tmp/$name.$ext" "$out/$name.$ext"; done
done
