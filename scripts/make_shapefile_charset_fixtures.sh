#!/bin/sh
# Shapefiles whose .cpg names their attributes' character set, written by ogr2ogr as
# GIS tools write them, and what ogr2ogr reads back from them:
#   places_utf8.*     UTF-8 attributes, .cpg "UTF-8"
#   places_latin1.*   the same in ISO 8859-1, .cpg "ISO-8859-1"
#   places_1251.*     Cyrillic names in code page 1251, .cpg "CP1251"
#   places_gbk.*      Chinese names in GBK, .cpg "GBK" (the encoding's own name, as QGIS
#                     writes it, not a code page's number)
#   places_<x>_reference.csv  the attributes as ogr2ogr reads them back (UTF-8): the
#                     references the tests compare with.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/interchange/data/charset_shp
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/latin.csv" <<'CSV'
id,name,WKT
1,Côte d'Ivoire,POINT (-5.5 7.5)
2,São Tomé,POINT (6.7 0.3)
3,Zürich,POINT (8.5 47.4)
4,Curaçao,POINT (-69.0 12.2)
5,Ærøskøbing,POINT (10.4 54.9)
CSV
cat > "$tmp/cyrillic.csv" <<'CSV'
id,name,WKT
1,Москва,POINT (37.6 55.8)
2,Київ,POINT (30.5 50.5)
3,Plain,POINT (27.6 53.9)
CSV
cat > "$tmp/chinese.csv" <<'CSV'
id,name,WKT
1,北京,POINT (116.4 39.9)
2,上海,POINT (121.5 31.2)
3,Plain,POINT (114.2 22.3)
CSV
write() {  # source encoding name
  ogr2ogr -f "ESRI Shapefile" -a_srs EPSG:4326 -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO \
    -lco ENCODING="$3" "$tmp/$2.shp" "$tmp/$1.csv"
  for ext in shp shx dbf cpg prj; do cp "$tmp/$2.$ext" "$out/$2.$ext"; done
  ogr2ogr -f CSV "$tmp/$2_ref.csv" "$tmp/$2.shp"
  cp "$tmp/$2_ref.csv" "$out/$2_reference.csv"
}
write latin places_utf8 UTF-8
write latin places_latin1 ISO-8859-1
write cyrillic places_1251 CP1251
write chinese places_gbk GBK
