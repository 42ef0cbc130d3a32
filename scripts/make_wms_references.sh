#!/usr/bin/env bash
# References of the WMS tests (core/tests/webservices/data): GDAL's WMS driver fetches the
# map the tests' windows show (countries, EPSG:4326, longitude -90..90 and latitude -45..45
# on 400 x 200 pixels, opaque PNG) from each loopback map server of scripts/servers/ows.sh,
# in one request of exactly that size (latitude first, as version 1.3.0 orders EPSG:4326),
# and writes it as an RGB PNG.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/../core/tests/webservices/data"
mkdir -p "$out"
export CV_SERVERS_DIR="$(mktemp -d /tmp/cv-wms-refs.XXXXXX)"
trap 'bash "$here/servers/ows.sh" stop; rmdir "$CV_SERVERS_DIR" 2>/dev/null || true' EXIT
eval "$(bash "$here/servers/ows.sh" start)"

reference() {  # name server-address
  local xml="$CV_SERVERS_DIR/$1.xml" url="${2//&/&amp;}"
  cat >"$xml" <<XML
<GDAL_WMS>
  <Service name="WMS">
    <Version>1.3.0</Version>
    <ServerUrl>$url</ServerUrl>
    <CRS>EPSG:4326</CRS>
    <ImageFormat>image/png</ImageFormat>
    <Layers>countries</Layers>
    <Styles>default</Styles>
    <Transparent>FALSE</Transparent>
    <BBoxOrder>yxYX</BBoxOrder>
  </Service>
  <DataWindow>
    <UpperLeftX>-90</UpperLeftX><UpperLeftY>45</UpperLeftY>
    <LowerRightX>90</LowerRightX><LowerRightY>-45</LowerRightY>
    <SizeX>400</SizeX><SizeY>200</SizeY>
  </DataWindow>
  <BlockSizeX>400</BlockSizeX><BlockSizeY>200</BlockSizeY>
  <BandsCount>3</BandsCount>
</GDAL_WMS>
XML
  GDAL_HTTP_USERAGENT=corvane-tests gdal_translate -q -of PNG -b 1 -b 2 -b 3 "$xml" "$out/$1.png"
  rm -f "$out/$1.png.aux.xml"
}

reference wms_mapserver_countries "$CV_MAPSERVER_URL"
reference wms_qgis_countries "$CV_QGIS_SERVER_URL"

# The SRS texts' coordinate systems against PROJ: points in degrees (latitude, longitude on
# WGS 84) and where cs2cs puts them in the SRS's own coordinates.
points="$out/wms_srs_points.txt"
: >"$points"
for srs in EPSG:27700 EPSG:4269; do
  printf '52.0 -1.5\n51.5 -0.1\n57.0 -4.0\n' | while read -r lat lon; do
    printf '%s %s %s %s\n' "$srs" "$lat" "$lon" "$(echo "$lat $lon" | cs2cs -f %.6f EPSG:4326 "$srs" | awk '{print $1, $2}')" >>"$points"
  done
done

# Seeds of the capabilities reader's fuzz target: what both servers send in both versions,
# a service exception, and a layer tree nested deeper than the reader follows.
seeds="$here/../fuzz/corpus/wms_capabilities"
mkdir -p "$seeds"
for v in 1.1.1 1.3.0; do
  curl -sf -o "$seeds/seed-mapserver-${v//./}.xml" "$CV_MAPSERVER_URL&SERVICE=WMS&REQUEST=GetCapabilities&VERSION=$v"
  curl -sf -o "$seeds/seed-qgis-${v//./}.xml" "$CV_QGIS_SERVER_URL&SERVICE=WMS&REQUEST=GetCapabilities&VERSION=$v"
done
curl -s -o "$seeds/seed-mapserver-exception.xml" "$CV_MAPSERVER_URL&SERVICE=WMS&REQUEST=GetMap&VERSION=1.3.0&LAYERS=nosuch"
python3 - "$seeds/seed-deep-layers.xml" <<'PY'
import sys
depth = 300
body = "".join("<Layer><Name>l%d</Name><SRS>EPSG:4326</SRS>" % i for i in range(depth)) + "</Layer>" * depth
open(sys.argv[1], "w").write('<WMT_MS_Capabilities version="1.1.1"><Capability><Request><GetMap>'
                             '<Format>image/png</Format></GetMap></Request>' + body + '</Capability></WMT_MS_Capabilities>')
PY
# A request description as the library writes it (a table's data file).
cat >"$seeds/seed-request.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<WmsRequest>
  <Server address="http://127.0.0.1:8080/wms?" version="1.3.0" map="http://127.0.0.1:8080/wms?" info="" title="t">
    <InfoFormat>text/plain</InfoFormat>
    <Srs>EPSG:4326</Srs>
  </Server>
  <Image srs="EPSG:4326" format="image/png" transparent="0" background="FFFFFF"/>
  <Layer name="countries" style="default" title="countries" queryable="1">
    <LatLon x1="-180" y1="-85.6" x2="180" y2="83.6"/>
    <Box srs="EPSG:4326" x1="-180" y1="-85.6" x2="180" y2="83.6"/>
    <Srs>EPSG:4326</Srs>
  </Layer>
</WmsRequest>
XML
# The same without its layers, and without its image's SRS: descriptions a table cannot use.
sed '/<Layer /,/<\/Layer>/d' "$seeds/seed-request.xml" >"$seeds/seed-request-no-layer.xml"
sed 's/<Image srs="EPSG:4326"/<Image/' "$seeds/seed-request.xml" >"$seeds/seed-request-no-srs.xml"
