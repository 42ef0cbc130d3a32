#!/bin/sh
# Makes the raster test images and their references with Debian's GDAL tools, from the US
# states shapefile of the shared fixtures (a file this project did not write):
#   core/tests/rasters/data/
#     grey.tif      states burnt as their fips code, one Byte band, nodata 0, EPSG:5070
#     rgb.tif       the same coloured by gdaldem (three bands), rgba.tif with an alpha band
#     rgb16.tif     rgb.tif in 16 bits a sample (each value times 257), rgba16.tif likewise
#     palette.png   the grey image through a colour table of 256 entries
#     photo.jpg     rgb.tif as JPEG with a world file (.wld)
#     area.asc      states burnt as their area (Float32) as an ASCII grid, nodata -9999
#     mask.tif      one bit a pixel (inside a state or not)
#     gcps.tif      grey.tif carrying four ground control points instead of a transform
#     bad/          a truncated GeoTIFF, a forged header of a huge size, an empty file
#   pixels.txt     gdallocationinfo's values: file x y value...; for rgb16.tif the bytes of
#                  gdal_translate's stretch of its colour bands from the smallest to the
#                  largest value of any of them
#   draw_*.raw     gdal_translate -srcwin/-outsize renderings (band after band, Byte)
#   draws.txt      file resampling srcx srcy srcw srch outw outh raw
# Run from the repository root; the outputs are committed.
set -eu
out=core/tests/rasters/data
shapes=${CV_FIXTURES:-../shared/fixtures}/shape/states.shp
[ -f "$shapes" ] || shapes=/work/shared/fixtures/shape/states.shp
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$out"
mkdir -p "$out/bad"
q="-q"
extent="-te -2400000 200000 2300000 3200000"

gdal_rasterize $q -a fips -ot Byte -a_nodata 0 -ts 120 80 $extent "$shapes" "$out/grey.tif"
cat > "$tmp/colours.txt" <<'COL'
0 0 0 0 0
1 200 30 40
20 240 200 10
40 20 160 90
56 30 60 220
nv 0 0 0 0
COL
gdaldem color-relief $q "$out/grey.tif" "$tmp/colours.txt" "$out/rgb.tif"
gdaldem color-relief $q -alpha "$out/grey.tif" "$tmp/colours.txt" "$out/rgba.tif"
gdal_translate $q -ot UInt16 -scale 0 255 0 65535 "$out/rgb.tif" "$out/rgb16.tif"
gdal_translate $q -ot UInt16 -scale 0 255 0 65535 "$out/rgba.tif" "$out/rgba16.tif"
# One stretch for the three colour bands: from the smallest of their minima to the largest
# of their maxima (gdalinfo's exact values).
range=$(gdalinfo -mm "$out/rgb16.tif" | sed -n 's/.*Computed Min\/Max=\([0-9.]*\),\([0-9.]*\).*/\1 \2/p' |
  awk 'NR == 1 || $1 < lo { lo = $1 } NR == 1 || $2 > hi { hi = $2 } END { print lo, hi }')
gdal_translate $q -ot Byte -scale $range 0 255 "$out/rgb16.tif" "$tmp/rgb16_8.tif"
rm -f "$out"/*.aux.xml
# A palette image: the grey image with a colour table (written as a VRT, then as PNG).
{
  echo '<VRTDataset rasterXSize="120" rasterYSize="80">'
  echo ' <VRTRasterBand dataType="Byte" band="1"><ColorInterp>Palette</ColorInterp><ColorTable>'
  i=0
  while [ $i -lt 256 ]; do
    echo "  <Entry c1=\"$(( (i * 37) % 256 ))\" c2=\"$(( (i * 91) % 256 ))\" c3=\"$(( 255 - i ))\" c4=\"255\"/>"
    i=$((i + 1))
  done
  echo ' </ColorTable><SimpleSource><SourceFilename relativeToVRT="0">'"$PWD/$out/grey.tif"'</SourceFilename>'
  echo '  <SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>'
} > "$tmp/palette.vrt"
gdal_translate $q -of PNG "$tmp/palette.vrt" "$out/palette.png"
rm -f "$out/palette.png.aux.xml"
gdal_translate $q -of JPEG -co WORLDFILE=YES -co QUALITY=90 "$out/rgb.tif" "$out/photo.jpg"
rm -f "$out/photo.jpg.aux.xml"
gdal_rasterize $q -a area_sqdeg -ot Float32 -a_nodata -9999 -init -9999 -ts 60 40 $extent "$shapes" "$tmp/area.tif"
gdal_translate $q -of AAIGrid "$tmp/area.tif" "$out/area.asc"
rm -f "$out/area.asc.aux.xml" "$out/area.prj"
gdal_rasterize $q -burn 1 -ot Byte -co NBITS=1 -ts 64 48 $extent "$shapes" "$out/mask.tif"
gdal_translate $q -a_srs EPSG:4326 -gcp 0 0 -125 50 -gcp 120 0 -66 50 -gcp 0 80 -125 24 -gcp 120 80 -66 24 \
  "$out/grey.tif" "$out/gcps.tif"

# Bad files: the first 600 bytes of a GeoTIFF, a header declaring 2^30 x 2^30 pixels in one
# strip, nothing.
head -c 600 "$out/rgb.tif" > "$out/bad/truncated.tif"
printf 'II*\000\010\000\000\000\010\000\000\001\004\000\001\000\000\000\000\000\000\100\001\001\004\000\001\000\000\000\000\000\000\100\002\001\003\000\001\000\000\000\010\000\000\000\003\001\003\000\001\000\000\000\001\000\000\000\006\001\003\000\001\000\000\000\001\000\000\000\021\001\004\000\001\000\000\000\200\000\000\000\026\001\004\000\001\000\000\000\000\000\000\100\027\001\004\000\001\000\000\000\000\000\000\100\000\000\000\000' > "$out/bad/huge.tif"
: > "$out/bad/empty.tif"

# Pixel values at chosen points, as GDAL reads them.
: > "$out/pixels.txt"
for f in grey.tif rgb.tif rgba.tif palette.png area.asc mask.tif photo.jpg; do
  for p in "0 0" "30 20" "60 40" "90 30" "119 79" "45 60" "10 70"; do
    set -- $p
    case $f in area.asc) [ "$1" -lt 60 ] && [ "$2" -lt 40 ] || continue ;; mask.tif) [ "$1" -lt 64 ] && [ "$2" -lt 48 ] || continue ;; esac
    v=$(gdallocationinfo -valonly "$out/$f" "$1" "$2" | tr '\n' ' ')
    echo "$f $1 $2 $v" >> "$out/pixels.txt"
  done
done
for p in "0 0" "30 20" "60 40" "90 30" "119 79" "45 60" "10 70"; do
  set -- $p
  echo "rgb16.tif $1 $2 $(gdallocationinfo -valonly "$tmp/rgb16_8.tif" "$1" "$2" | tr '\n' ' ')" >> "$out/pixels.txt"
done

# Renderings of source rectangles by GDAL's own resampling.
: > "$out/draws.txt"
n=0
draw() {  # file resampling srcx srcy srcw srch outw outh
  n=$((n + 1))
  raw="draw_$n.raw"
  gdal_translate $q -of ENVI -co INTERLEAVE=BSQ -ot Byte -r "$2" -srcwin "$3" "$4" "$5" "$6" -outsize "$7" "$8" "$out/$1" "$tmp/d.img"
  cp "$tmp/d.img" "$out/$raw"
  echo "$1 $2 $3 $4 $5 $6 $7 $8 $raw" >> "$out/draws.txt"
}
draw rgb.tif nearest 0 0 120 80 120 80
draw rgb.tif nearest 0 0 120 80 37 23
draw rgb.tif nearest 10 5 100 70 250 160
draw rgb.tif nearest 17 9 64 48 21 13
draw grey.tif nearest 5 5 110 70 55 35
draw palette.png nearest 0 0 120 80 77 51
draw rgb.tif cubic 0 0 120 80 240 160
draw rgb.tif cubic 10 10 80 60 50 40
draw rgba.tif nearest 0 0 120 80 60 40
# Shrunk four times by cubic convolution: compared within a tolerance (the engine samples a
# decimated read rather than widening the kernel).
draw rgb.tif cubic 0 0 120 80 30 20


# The seeds of the raster image fuzz target: the small images above and the bad files.
seeds=fuzz/corpus/raster_image
mkdir -p "$seeds"
rm -f "$seeds"/seed-*
for f in grey.tif rgba.tif rgba16.tif palette.png photo.jpg area.asc mask.tif gcps.tif bad/truncated.tif bad/huge.tif; do
  install -m 644 "$out/$f" "$seeds/seed-$(basename "$f")"
done
echo "made $seeds"
