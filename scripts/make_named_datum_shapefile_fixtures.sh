#!/bin/sh
# Point shapefiles whose .prj files (ESRI text, as ogr2ogr writes them) name their datum
# only by its ESRI name, with no EPSG code and no shift to WGS 84 in the text:
#   israel_tm.*   EPSG:2039, the Israeli TM grid on Israel 1993 (GRS 80, shifted some 70 m)
#   british_ng.*  EPSG:27700, the British National Grid on OSGB 1936 (Airy)
#   swiss_lv95.*  EPSG:2056, the Swiss LV95 oblique Mercator on CH1903+ (Bessel)
#   michigan_om.* EPSG:3078, the Michigan oblique Mercator on NAD 83, a datum known by
#                 its name in a projection whose form ESRI's text does not give us
#   ed50_tm.*     a transverse Mercator on ED50 ("D_European_1950", International 1924,
#                 shifted -87, -98, -121 m) with a false easting no EPSG system has
#   lo15_south.*  EPSG:2046, the South African Lo15 grid on Hartebeesthoek94, its
#                 transverse Mercator orientated south (westings and southings)
# each made by ogr2ogr from the rows of named_datum_places.csv of its system (longitude
# and latitude on WGS 84), which is also the reference: a point read back through the
# .prj has the place's longitude and latitude as ogr2ogr's transformation put it.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/interchange/data/projected_shp
mkdir -p "$out"
cat > "$out/named_datum_places.csv" <<'CSV'
name,system,lon,lat
Jerusalem,israel_tm,35.2137,31.7683
Tel Aviv,israel_tm,34.7818,32.0853
Eilat,israel_tm,34.9519,29.5577
London,british_ng,-0.1276,51.5072
Edinburgh,british_ng,-3.1883,55.9533
Penzance,british_ng,-5.5371,50.1188
Bern,swiss_lv95,7.4474,46.9480
Zurich,swiss_lv95,8.5417,47.3769
Geneva,swiss_lv95,6.1432,46.2044
Detroit,michigan_om,-83.0458,42.3314
Marquette,michigan_om,-87.3956,46.5436
Grand Rapids,michigan_om,-85.6681,42.9634
Milan,ed50_tm,9.19,45.4642
Munich,ed50_tm,11.582,48.1351
Hamburg,ed50_tm,9.9937,53.5511
Luderitz,lo15_south,15.1594,-26.6481
Oranjemund,lo15_south,16.4333,-28.55
Walvis Bay,lo15_south,14.5053,-22.9576
CSV
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/ed50_tm.wkt" <<'WKT'
PROJCS["ED50 / TM 9 E",GEOGCS["ED50",DATUM["European_Datum_1950",SPHEROID["International 1924",6378388,297],TOWGS84[-87,-98,-121,0,0,0,0]],PRIMEM["Greenwich",0],UNIT["degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],PARAMETER["latitude_of_origin",0],PARAMETER["central_meridian",9],PARAMETER["scale_factor",0.9996],PARAMETER["false_easting",700000],PARAMETER["false_northing",0],UNIT["metre",1]]
WKT
for pair in israel_tm:EPSG:2039 british_ng:EPSG:27700 swiss_lv95:EPSG:2056 michigan_om:EPSG:3078 \
            ed50_tm:$tmp/ed50_tm.wkt lo15_south:EPSG:2046; do
  name=${pair%%:*}
  srs=${pair#*:}
  cat > "$tmp/$name.vrt" <<VRT
<OGRVRTDataSource><OGRVRTLayer name="$name">
<SrcDataSource>$PWD/$out/named_datum_places.csv</SrcDataSource>
<SrcSQL>SELECT name, CAST(lon AS float) AS lon, CAST(lat AS float) AS lat FROM named_datum_places WHERE system = '$name'</SrcSQL>
<GeometryType>wkbPoint</GeometryType><LayerSRS>EPSG:4326</LayerSRS>
<GeometryField encoding="PointFromColumns" x="lon" y="lat"/>
</OGRVRTLayer></OGRVRTDataSource>
VRT
  ogr2ogr -f "ESRI Shapefile" -t_srs "$srs" -select name "$tmp/$name.shp" "$tmp/$name.vrt"
  for ext in shp shx dbf prj; do cp "$tmp/$name.$ext" "$out/$name.$ext"; done
done
