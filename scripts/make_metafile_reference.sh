#!/bin/sh
# Writes the metafile references of the output tests (core/tests/output/data/): the test
# scene's enhanced metafile and placeable Windows metafile as our writers make them, and
# metafile_reference.txt, the share of pixels that outside readers draw from those files
# as our own drawing of the scene draws them. Oracles: libwmf's wmf2gd (libwmf-bin) for the
# WMF; emf2svg-conv (emf2svg) for the EMF, its SVG rendered by rsvg-convert (librsvg2-bin).
# The readers leave things out (wmf2gd: rounded corners, the fill under a wide pen, the
# hatch's direction; emf2svg: hatches and pattern brushes, wide dashes), so the shares are
# well below 1; the test holds them where they were when the images were looked at.
# The pictures scene (bitmaps, a picture with clear pixels, opacity) is checked at probe
# points: how many of them each reader draws as we do (within 48 per channel).
# Run from the source tree after building output_metafile_test; look at the images and the
# table's diff before committing.
set -e
build=${1:-build/asan}
data=core/tests/output/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
CV_METAFILE_REFERENCE_OUT="$tmp" "$build/bin/output_metafile_test" \
  --gtest_filter='MetafileFormats.FilesMatchThoseTheOutsideReadersChecked' > "$tmp/run.log" 2>&1
wmf2gd -t png -o "$tmp/wmf2gd.png" "$tmp/scene.wmf"
emf2svg-conv -i "$tmp/scene.emf" -o "$tmp/scene.svg"
rsvg-convert -w 240 -h 160 -b white -o "$tmp/emf2svg.png" "$tmp/scene.svg"
# The EMF+ form: emf2svg decodes EMF+ records (its verbose listing names each one with
# its fields) but draws none, so the check is the share of our EMF+ records it decoded.
emf2svg-conv -v -p -i "$tmp/scene_plus.emf" -o "$tmp/scene_plus.svg" > "$tmp/plus.log" 2>&1
wmf2gd -t png -o "$tmp/wmf2gd_pictures.png" "$tmp/pictures.wmf"
emf2svg-conv -i "$tmp/pictures.emf" -o "$tmp/pictures.svg" > /dev/null 2>&1
rsvg-convert -w 240 -h 160 -b white -o "$tmp/emf2svg_pictures.png" "$tmp/pictures.svg"
emf2svg-conv -i "$tmp/pictures_dual.emf" -o "$tmp/pictures_dual.svg" > /dev/null 2>&1
rsvg-convert -w 240 -h 160 -b white -o "$tmp/emf2svg_pictures_dual.png" "$tmp/pictures_dual.svg"
# Text: wmf2svg and emf2svg-conv write the texts as SVG text elements.
wmf2svg -o "$tmp/text_wmf.svg" "$tmp/text.wmf" > /dev/null 2>&1
emf2svg-conv -i "$tmp/text.emf" -o "$tmp/text_emf.svg" > /dev/null 2>&1
/usr/bin/python3 - "$tmp" > "$tmp/table" <<'PY'
import sys
from PIL import Image
d = sys.argv[1]
ours = Image.open(d + "/scene.png").convert("RGB")
print("# reader agreement (share of pixels within 48 per channel of our own drawing), "
      "scripts/make_metafile_reference.sh")
for name in ("wmf2gd", "emf2svg"):
    other = Image.open(d + "/" + name + ".png").convert("RGB")
    if other.size != ours.size:
        other = other.resize(ours.size)
    a, b = ours.load(), other.load()
    w, h = ours.size
    same = sum(1 for y in range(h) for x in range(w)
               if max(abs(p - q) for p, q in zip(a[x, y], b[x, y])) <= 48)
    print(name, "%.4f" % (same / (w * h)))
import re, struct
data = open(d + "/scene_plus.emf", "rb").read()
ours, o = 0, 0
while o + 8 <= len(data):
    t, size = struct.unpack_from("<II", data, o)
    if t == 70 and struct.unpack_from("<I", data, o + 12)[0] == 0x2B464D45:
        end, p = o + 12 + struct.unpack_from("<I", data, o + 8)[0], o + 16
        while p + 12 <= end:
            ours += 1
            p += struct.unpack_from("<I", data, p + 4)[0]
    o += size
log = re.sub(r"\x1b\[[0-9;]*m", "", open(d + "/plus.log", errors="replace").read())
decoded = len(re.findall(r"^\s+U_PMR_\w+\s+rec\+:", log, re.M))
print("emf2svg_plus_decoded", "%.4f" % (decoded / ours if ours else 0))
for name, svg in (("wmf2svg_texts", "text_wmf.svg"), ("emf2svg_texts", "text_emf.svg")):
    svgtext = open(d + "/" + svg, encoding="utf-8", errors="replace").read()
    # The texts' characters in order (wmf2svg places each character on its own).
    parts = re.findall(r"<text[^>]*>(.*?)</text>", svgtext, re.S)
    text = "".join(p.replace("<![CDATA[", "").replace("]]>", "").strip() for p in parts)
    found = sum(1 for word in ("Corvane", "Angled") if word in text)
    print(name, found)
# Probes of the pictures scene: a clear pixel of the stretched cross, a shown one, the
# opaque bitmap's four quarters, the translucent triangle over white and over red, the
# faint cross (a picture at a lowered opacity).
ours = Image.open(d + "/pictures.png").convert("RGB")
probes = {"clear": [(172, 102), (198, 130)], "shown": [(186, 116), (176, 116)],
          "bitmap": [(155, 13), (168, 13), (155, 22), (168, 22)],
          "translucent": [(150, 60), (110, 80)], "faint": [(216, 76)]}
for name in ("wmf2gd_pictures", "emf2svg_pictures", "emf2svg_pictures_dual"):
    # The reader's own size (wmf2gd draws at 72 per inch): probes are scaled into it.
    other = Image.open(d + "/" + name + ".png").convert("RGB")
    sx, sy = other.size[0] / ours.size[0], other.size[1] / ours.size[1]
    a, b = ours.load(), other.load()
    for kind, points in probes.items():
        same = sum(1 for x, y in points
                   if max(abs(p - q) for p, q in zip(a[x, y], b[int(x * sx), int(y * sy)])) <= 48)
        print(name + "_" + kind, same)
PY
cp "$tmp/scene.emf" "$data/metafile_scene.emf"
cp "$tmp/scene.wmf" "$data/metafile_scene.wmf"
cp "$tmp/scene_plus.emf" "$data/metafile_scene_plus.emf"
cp "$tmp/pictures.emf" "$data/metafile_pictures.emf"
cp "$tmp/pictures.wmf" "$data/metafile_pictures.wmf"
cp "$tmp/pictures_dual.emf" "$data/metafile_pictures_dual.emf"
cp "$tmp/table" "$data/metafile_reference.txt"
if [ -n "$KEEP_IMAGES" ]; then cp "$tmp"/*.png "$tmp"/scene.svg "$KEEP_IMAGES"/; fi
cat "$data/metafile_reference.txt"
