#!/bin/sh
# Makes the references of grid interpolation with GDAL's gdal_grid, from the world places
# shapefile of the shared fixtures (a file this project did not write), for the Create Grid
# statement's interpolators, on the grid Create Grid makes of world/places.tab with
# Cell Size 5: from the top-left corner of the data's extent, the extent over the cell size
# plus one half, rounded half away from zero, cells each way (so that the points of the
# right and bottom edges are inside), each point taken to the centre of its cell and the
# points of one cell averaged (the points an interpolator is given), then:
#   core/tests/rasters/interpolation_data/
#     idw.asc       gdal_grid -a invdist:power=2:radius1=R:radius2=R:max_points=1000
#     idw_near.asc  gdal_grid -a invdistnn:power=2:radius=R:max_points=8
#     tin.asc       gdal_grid -a linear:radius=0
#     points.csv    the points gdal_grid was given (x,y,z)
#   with R = 6.5 cells, nodata -9999, 15 significant digits.
# Run from the repository root; the outputs are committed.
set -eu
out=core/tests/rasters/interpolation_data
places=${CV_FIXTURES:-../shared/fixtures}/shape/places.shp
[ -f "$places" ] || places=/work/shared/fixtures/shape/places.shp
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rm -rf "$out"
mkdir -p "$out"
cell=5
radius_cells=6.5

ogr2ogr -f CSV -lco GEOMETRY=AS_XY -select pop "$tmp/places.csv" "$places"
# The frame and the points in cell centres, averaged by cell.
awk -F, -v cs="$cell" -v frame="$tmp/frame.txt" '
  function floor(v) { return v < 0 && v != int(v) ? int(v) - 1 : int(v) }
  NR == 1 { next }
  { x[NR] = $1; y[NR] = $2; v[NR] = $3; n = NR
    if (NR == 2 || $1 < minx) minx = $1; if (NR == 2 || $1 > maxx) maxx = $1
    if (NR == 2 || $2 < miny) miny = $2; if (NR == 2 || $2 > maxy) maxy = $2 }
  END {
    cols = int((maxx - minx) / cs + 0.5 + 0.5); rows = int((maxy - miny) / cs + 0.5 + 0.5)
    left = minx; top = maxy
    printf "%d %d %.17g %.17g %.17g %.17g\n", cols, rows, left, left + cs * cols, top - cs * rows, top > frame
    print "x,y,z"
    for (i = 2; i <= n; i++) {
      c = floor((x[i] - left) / cs); r = floor((top - y[i]) / cs)
      k = c " " r; sum[k] += v[i]; cnt[k]++
    }
    for (k in sum) { split(k, p, " ")
      printf "%.17g,%.17g,%.17g\n", left + (p[1] + 0.5) * cs, top - (p[2] + 0.5) * cs, sum[k] / cnt[k] }
  }' "$tmp/places.csv" > "$tmp/points.csv"
read cols rows xmin xmax ymin ymax < "$tmp/frame.txt"
cat > "$tmp/points.vrt" <<VRT
<OGRVRTDataSource><OGRVRTLayer name="points"><SrcDataSource>$tmp/points.csv</SrcDataSource>
<GeometryType>wkbPoint</GeometryType><GeometryField encoding="PointFromColumns" x="x" y="y" z="z"/>
</OGRVRTLayer></OGRVRTDataSource>
VRT
radius=$(awk -v r="$radius_cells" -v cs="$cell" 'BEGIN { printf "%.17g", r * cs }')
grid() {
  gdal_grid -q -ot Float64 -of GTiff -txe "$xmin" "$xmax" -tye "$ymax" "$ymin" -outsize "$cols" "$rows" \
    -a "$1" -l points "$tmp/points.vrt" "$tmp/$2.tif"
  gdal_translate -q -of AAIGrid -co SIGNIFICANT_DIGITS=15 "$tmp/$2.tif" "$out/$2.asc"
  rm -f "$out/$2.asc.aux.xml" "$out/$2.prj"
}
cp "$tmp/points.csv" "$out/points.csv"
grid "invdist:power=2:radius1=$radius:radius2=$radius:max_points=1000:nodata=-9999" idw
grid "invdistnn:power=2:radius=$radius:max_points=8:nodata=-9999" idw_near
grid "linear:radius=0:nodata=-9999" tin
