#!/usr/bin/env bash
# Seeds of the GML and seamless fuzz targets (fuzz/corpus/gml, fuzz/corpus/seamless), made
# from the fixtures: GML files ogr2ogr writes from the fixture shapefiles and the test GML
# files; seamless catalogues of the states fixture split into member tables by
# scripts/make_seamless_states.sh through a build's launcher, packed as fuzz_seamless reads
# them (a name line, a length line, the bytes; "catalogue.tab" the table it opens).
# Usage: scripts/make_gml_seamless_seeds.sh [BUILD-DIR] (default build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/asan}"
fixtures="${CV_FIXTURES:-../shared/fixtures}"
corpus=fuzz/corpus
mkdir -p "$corpus/gml" "$corpus/seamless"
rm -f "$corpus/gml"/seed-* "$corpus/seamless"/seed-*
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

gml=core/tests/interchange/data/gml
install -m 644 "$gml/two_layers.gml" "$corpus/gml/seed-two-layers.gml"
install -m 644 "$gml/states.gml" "$corpus/gml/seed-states.gml"
head -c 9000 "$gml/states.gml" > "$corpus/gml/seed-states-cut-short.gml"
ogr2ogr -f GML -a_srs EPSG:4326 -dsco FORMAT=GML3 -limit 6 "$tmp/places.gml" "$fixtures/shape/places.shp"
install -m 644 "$tmp/places.gml" "$corpus/gml/seed-places-gml3.gml"
ogr2ogr -f GML -t_srs EPSG:4326 -dsco FORMAT=GML2 -where "name IN ('Utah', 'Hawaii')" \
  "$tmp/states2.gml" "$fixtures/shape/states.shp"
install -m 644 "$tmp/states2.gml" "$corpus/gml/seed-states-gml2.gml"
ogr2ogr -f GML -a_srs EPSG:4326 -limit 4 "$tmp/borders.gml" "$fixtures/shape/borders.shp"
install -m 644 "$tmp/borders.gml" "$corpus/gml/seed-borders.gml"

# Packs the files of a folder (and its sheets/ folder) into one input.
pack() {
  python3 - "$1" "$2" <<'PY'
import os, sys
folder, out = sys.argv[1], sys.argv[2]
names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
names += sorted("sheets/" + n for n in os.listdir(os.path.join(folder, "sheets")))
with open(out, "wb") as f:
    for n in names:
        data = open(os.path.join(folder, n), "rb").read()
        f.write(n.encode() + b"\n" + str(len(data)).encode() + b"\n" + data)
PY
}
launcher="$build/bin/zodavozi"
CV_FIXTURES_DIR="$fixtures" scripts/make_seamless_states.sh "$tmp/s" "$launcher" > /dev/null
rm -f "$tmp/s"/states.*
for f in "$tmp/s"/states_seamless.*; do mv "$f" "$tmp/s/catalogue.${f##*.}"; done
pack "$tmp/s" "$corpus/seamless/seed-states-four-members"
# Two members only: the catalogue's rows that name the others are left dangling.
rm -f "$tmp/s"/sheets/sheet_c.* "$tmp/s"/sheets/sheet_d.*
pack "$tmp/s" "$corpus/seamless/seed-states-two-members"
# A catalogue whose first row names the catalogue itself.
python3 - "$corpus/seamless/seed-states-two-members" "$corpus/seamless/seed-catalogue-names-itself" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
i = d.index(b"catalogue.dat\n") + len(b"catalogue.dat\n")
j = d.index(b"\n", i) + 1
n = int(d[i:j - 1])
dat = d[j:j + n].replace(b"sheets/sheet_a.tab", b"catalogue.tab     ", 1)
open(sys.argv[2], "wb").write(d[:j] + dat + d[j + n:])
PY
du -sh "$corpus/gml" "$corpus/seamless"
# Four members, one of whose definitions is cut short: a damaged member among good ones.
python3 - "$corpus/seamless/seed-states-four-members" "$corpus/seamless/seed-states-damaged-member" <<'PY'
import sys
d = open(sys.argv[1], "rb").read()
i = d.index(b"sheets/sheet_b.tab\n") + len(b"sheets/sheet_b.tab\n")
j = d.index(b"\n", i) + 1
n = int(d[i:j - 1])
cut = d[j:j + min(n, 60)]
open(sys.argv[2], "wb").write(d[:i] + str(len(cut)).encode() + b"\n" + cut + d[j + n:])
PY
