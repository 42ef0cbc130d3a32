#!/bin/sh
# GeoJSON files whose layers name their coordinate systems by EPSG code, for registering
# them through the translator without a CoordSys clause:
#   national_grid.geojson  the places in the British National Grid (EPSG:27700): ogr2ogr
#                       projects them with the OSGB 1936 shift of the projection file's
#                       entry (the Helmert of EPSG's transformation 1314) and then labels
#                       the layer EPSG:27700
#   polar.geojson          the places in the Antarctic polar stereographic (EPSG:3031), its
#                       scale true at 71 degrees south
#   equal_area.geojson     the places in the global EASE grid's cylindrical equal-area on the
#                       WGS 84 ellipsoid (EPSG:6933), a system without a CoordSys form
# from places.csv (longitude and latitude on WGS 84), which is the reference, and
#   lo15_south.geojson     the places of south_places.csv in the South African Lo15 grid
#                       (EPSG:2046), a transverse Mercator orientated south.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/interchange/data/translator_crs
mkdir -p "$out"
cat > "$out/places.csv" <<'CSV'
name,lon,lat
London,-0.1276,51.5072
Edinburgh,-3.1883,55.9533
Cardiff,-3.1791,51.4816
Belfast,-5.9301,54.5973
CSV
cat > "$out/south_places.csv" <<'CSV'
name,lon,lat
Luderitz,15.1594,-26.6481
Oranjemund,16.4333,-28.55
Walvis Bay,14.5053,-22.9576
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
grid="+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy"
grid="$grid +towgs84=446.448,-125.157,542.06,0.15,0.247,0.842,-20.489 +units=m +no_defs"
ogr2ogr -f GPKG -t_srs "$grid" -select name -nln places "$tmp/projected.gpkg" "$tmp/places.vrt"
rm -f "$out/national_grid.geojson" "$out/polar.geojson" "$out/equal_area.geojson"
ogr2ogr -f GeoJSON -a_srs EPSG:27700 -nln places "$out/national_grid.geojson" "$tmp/projected.gpkg"
ogr2ogr -f GeoJSON -t_srs EPSG:3031 -select name -nln places "$out/polar.geojson" "$tmp/places.vrt"
ogr2ogr -f GeoJSON -t_srs EPSG:6933 -select name -nln places "$out/equal_area.geojson" "$tmp/places.vrt"
sed -e 's/name="places"/name="south_places"/' -e 's/places.csv/south_places.csv/' "$tmp/places.vrt" > "$tmp/south_places.vrt"
rm -f "$out/lo15_south.geojson"
ogr2ogr -f GeoJSON -t_srs EPSG:2046 -select name -nln places "$out/lo15_south.geojson" "$tmp/south_places.vrt"
