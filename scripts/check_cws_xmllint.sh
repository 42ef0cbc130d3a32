#!/bin/sh
# Writes CWS documents of maps with every kind of layer, style, label setting and theme
# with the launcher, and has xmllint (the oracle) check that each is well-formed XML.
# Usage: scripts/check_cws_xmllint.sh [build folder]   (default build/asan)
set -eu
build=${1:-build/asan}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data"
for t in states; do
  for e in tab dat map id; do cp "$here/../shared/fixtures/us/$t.$e" "$work/"; done
done
for e in tab dat map id; do cp "$here/../shared/fixtures/world/places.$e" "$work/"; done
chmod u+w "$work"/*
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  "$here/$build/bin/zodavozi" <<EOS
Open Table "$work/states.tab" As states
Open Table "$work/places.tab" As places
Map From places, states
Set Map Layer 2 Display Global Global Brush (2, 65280, 0) Pen (2, 2, 16711680)
Set Map Layer 2 Label Line Simple Auto On
Set Map Layer 1 Label Auto On Overlap Off
Set Window FrontWindow() Title "A & <B> " + Chr\$(34) + "q" + Chr\$(34) + Chr\$(1)
Save CWS Window (FrontWindow()) Default FrontWindow() As "$work/plain.cws"
Shade 2 With area_sqdeg Ranges 0 : 10 Brush (2, 255, 0), 10 : 100 Brush (2, 65280, 0)
Shade 3 With name Values "Alabama" Brush (2, 255, 0), "Alaska" Brush (2, 65280, 0)
Shade 4 With area_sqdeg Density 0.5 Square Width 2 Color 2117792
Shade 5 With area_sqdeg Graduated 0 : 0 1 : 2
Shade 6 With area_sqdeg, fips Pie Angle 90 Max Size 0.3 Units "in"
Shade 7 With area_sqdeg, fips Bar Max Size 1 Units "in"
Save CWS Window (FrontWindow()) Default FrontWindow() As "$work/themes.cws"
EOS
for f in "$work"/plain.cws "$work"/themes.cws; do
  xmllint --noout --nonet "$f"
  echo "well-formed: $(basename "$f")"
done
