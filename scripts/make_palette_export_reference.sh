#!/bin/sh
# Writes core/tests/output/data/palette_export_reference.txt: the checksums that GDAL's
# gdalinfo (gdal-bin) reads from the palette images Save Window writes without true colour
# (the output test's grey-and-ramp picture, halftone and error diffusion, as BMP, GIF,
# PNG, TIFF and LZW TIFF), with the check that gdalinfo sees each as one palette band.
# Run from the source tree after building output_test; look at the images and the
# table's diff before committing.
set -e
build=${1:-build/release}
out=core/tests/output/data/palette_export_reference.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
CV_PALETTE_REFERENCE_OUT="$tmp" "$build/bin/output_test" \
  --gtest_filter='SaveWindow.WithoutTrueColourTheTypesWithPalettesSaveOne' > "$tmp/run.log" 2>&1
: > "$tmp/table"
for file in "$tmp"/Halftone.* "$tmp"/ErrorDiffusion.*; do
  name=$(basename "$file")
  gdalinfo -checksum "$file" > "$tmp/info"
  bands=$(grep -c '^Band ' "$tmp/info")
  if [ "$bands" != 1 ] || ! grep -q 'ColorInterp=Palette' "$tmp/info"; then
    echo "$name: gdalinfo reads no palette image" >&2
    exit 1
  fi
  checksum=$(sed -n 's/^ *Checksum=\([0-9]*\)$/\1/p' "$tmp/info" | head -1)
  echo "$name $checksum" >> "$tmp/table"
done
sort "$tmp/table" > "$out"
echo "wrote $out"
