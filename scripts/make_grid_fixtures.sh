#!/bin/sh
# Small grids written by GDAL, and what GDAL's own tools read from them, for the grid engine's
# tests:
#   heights.asc (+ .prj)  an ESRI ASCII grid of 6 x 5 cells, two without value (-9999), in
#                         WGS 84 longitude/latitude; written by gdal_translate (AAIGrid)
#   heights_f32.tif       the same cells as a single-band Float32 GeoTIFF in UTM zone 33 north
#                         (EPSG:32633), no-value -3.4e38, written by gdal_translate
#   heights.img           the same as ERDAS Imagine (HFA), Float32
#   classes.tif           a Byte GeoTIFF with a colour table (a classified grid)
#   south_up.tif          3 x 2 Float32 cells whose first row is the southern one (a positive
#                         line step in its geotransform), in WGS 84 longitude/latitude
#   <grid>.ref            the oracle: size and no-value from gdalinfo -json, exact minimum and
#                         maximum from gdalinfo -mm -json, and every cell from
#                         gdallocationinfo -valonly ("none" where it holds the no-value)
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/rasters/data/grid
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export GDAL_PAM_ENABLED=NO
cat > "$tmp/source.asc" <<'ASC'
ncols        6
nrows        5
xllcorner    10.0
yllcorner    45.0
cellsize     0.5
NODATA_value -9999
12.5 13.25 14 -9999 16.75 18
11 12 13.5 15 16 17.125
10.5 -9999 12.75 14.5 15.5 16
9.75 10.25 11.5 13 14.25 15.5
9 9.5 10 12 13 14.875
ASC
gdal_translate -q -of AAIGrid -a_srs EPSG:4326 "$tmp/source.asc" "$out/heights.asc"
rm -f "$out/heights.asc.aux.xml"
# The no-value cells carry the new no-value number (a float's, as other programs write it).
gdal_calc.py --quiet -A "$tmp/source.asc" --outfile="$tmp/calc.tif" --type=Float32 \
  --NoDataValue=-3.4e38 --calc="A" >/dev/null
gdal_translate -q -of GTiff -a_srs EPSG:32633 -a_ullr 500000 5000000 503000 4997500 \
  "$tmp/calc.tif" "$out/heights_f32.tif"
gdal_translate -q -of HFA -ot Float32 -a_srs EPSG:4326 "$tmp/source.asc" "$out/heights.img"
# A classified grid: class numbers with a colour table.
cat > "$tmp/classes.asc" <<'ASC'
ncols 4
nrows 3
xllcorner 0
yllcorner 0
cellsize 1
1 1 2 3
2 2 3 3
1 3 3 0
ASC
cat > "$tmp/classes.vrt" <<VRT
<VRTDataset rasterXSize="4" rasterYSize="3">
  <GeoTransform>0, 1, 0, 3, 0, -1</GeoTransform>
  <VRTRasterBand dataType="Byte" band="1">
    <ColorInterp>Palette</ColorInterp>
    <ColorTable>
      <Entry c1="0" c2="0" c3="0" c4="255"/>
      <Entry c1="255" c2="0" c3="0" c4="255"/>
      <Entry c1="0" c2="255" c3="0" c4="255"/>
      <Entry c1="0" c2="0" c3="255" c4="255"/>
    </ColorTable>
    <SimpleSource><SourceFilename relativeToVRT="0">$tmp/classes.asc</SourceFilename><SourceBand>1</SourceBand></SimpleSource>
  </VRTRasterBand>
</VRTDataset>
VRT
gdal_translate -q -of GTiff "$tmp/classes.vrt" "$out/classes.tif"
# A grid stored south up: its first row lies at the bottom of its extent.
cat > "$tmp/south_up.asc" <<'ASC'
ncols 3
nrows 2
xllcorner 0
yllcorner 0
cellsize 1
NODATA_value -9999
1 2 3
4 -9999 6
ASC
gdal_translate -q -of GTiff -ot Float32 -a_srs EPSG:4326 -a_ullr 20 40 23 42 "$tmp/south_up.asc" \
  "$out/south_up.tif"

reference() {
  grid=$1
  gdalinfo -json -mm "$grid" > "$tmp/info.json"
  python3 - "$tmp/info.json" > "$grid.ref.head" <<'PY'
import json, sys
info = json.load(open(sys.argv[1]))
band = info["bands"][0]
cols, rows = info["size"]
print("size %d %d" % (cols, rows))
print("nodata %s" % (repr(float(band["noDataValue"])) if "noDataValue" in band else "none"))
print("min %r" % float(band["computedMin"]))
print("max %r" % float(band["computedMax"]))
PY
  nodata=$(sed -n 's/^nodata //p' "$grid.ref.head")
  cols=$(sed -n 's/^size \([0-9]*\) .*/\1/p' "$grid.ref.head")
  rows=$(sed -n 's/^size [0-9]* \([0-9]*\)/\1/p' "$grid.ref.head")
  cp "$grid.ref.head" "$grid.ref"
  rm "$grid.ref.head"
  r=0
  while [ "$r" -lt "$rows" ]; do
    c=0
    while [ "$c" -lt "$cols" ]; do
      v=$(gdallocationinfo -valonly "$grid" "$c" "$r")
      # The no-value compares as the band's cells do (a Float32 band's as a float).
      if [ "$nodata" != none ] && python3 -c "import struct, sys; f = lambda x: struct.unpack('f', struct.pack('f', float(x)))[0]; sys.exit(0 if f('$v') == f('$nodata') else 1)"; then
        echo "cell $c $r none" >> "$grid.ref"
      else
        echo "cell $c $r $v" >> "$grid.ref"
      fi
      c=$((c + 1))
    done
    r=$((r + 1))
  done
}
for g in heights.asc heights_f32.tif heights.img classes.tif south_up.tif; do
  reference "$out/$g"
done

# The grids seed the fuzz target that opens grid files (fuzz/fuzz_grid_file.cpp).
corpus=fuzz/corpus/grid_file
mkdir -p "$corpus"
rm -f "$corpus"/seed-*
for g in heights.asc heights_f32.tif heights.img classes.tif south_up.tif; do
  install -m 644 "$out/$g" "$corpus/seed-$g"
done
