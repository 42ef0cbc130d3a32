#!/usr/bin/env bash
# Makes the seed inputs of the fuzz corpora (fuzz/corpus/<target>/seed-*): copies of small
# fixture files, statement, expression and clause texts, and, made with the core library
# of a build tree, standalone object records and index files. Regression inputs
# (regress-*) are never touched. The seeds are committed; run this again only to remake
# them: scripts/make_fuzz_seeds.sh [BUILD-DIR] (default build/asan, built with tests).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/asan}"
fixtures="${CV_FIXTURES:-../shared/fixtures}"
corpus=fuzz/corpus
for t in mapfile standalone dbase native_data index expression statement workspace coordsys_clause; do
  mkdir -p "$corpus/$t"
  rm -f "$corpus/$t"/seed-*
done

# Small files written by other programs (the counties map file is too large for a seed).
copy() { install -m 644 "$fixtures/$1" "$corpus/$2"; }
copy world/places.map mapfile/seed-places.map
copy shapes/shapes.map mapfile/seed-shapes.map
copy world/countries.map mapfile/seed-countries.map
copy shape/places.dbf dbase/seed-places.dbf
copy shape/states.dbf dbase/seed-states.dbf
copy world/places.dat native_data/seed-places.dat
copy world/countries.dat native_data/seed-countries.dat
copy shapes/shapes.dat native_data/seed-shapes.dat
copy us/states.dat native_data/seed-states.dat
install -m 644 examples/distances.wor "$corpus/workspace/seed-distances.wor"
# Files GDAL wrote (scripts/make_ogr_interop_fixtures.py): its own choice of grid, block
# centres, header fields and dBASE layout.
ogr=core/tests/interchange/data/ogr
for n in regions_utm plane lines_nad27; do
  install -m 644 "$ogr/$n.map" "$corpus/mapfile/seed-ogr-$n.map"
done
install -m 644 "$ogr/types_wgs84.dat" "$corpus/native_data/seed-ogr-types.dat"
install -m 644 "$ogr/types_dbf.dbf" "$corpus/dbase/seed-ogr-types.dbf"
install -m 644 "$ogr/mpoints_shp.dbf" "$corpus/dbase/seed-ogr-mpoints.dbf"
install -m 644 "$ogr/narrow_shp.dbf" "$corpus/dbase/seed-ogr-narrow.dbf"

# DXF drawings: the fixture and the test drawings (the binary drawings our export wrote,
# the head of the fixture and a block that inserts itself are kept as they are).
install -m 644 "$fixtures/dxf/borders.dxf" "$corpus/dxf/seed-borders.dxf"
install -m 644 core/tests/interchange/data/dxf/entities.dxf "$corpus/dxf/seed-entities.dxf"
install -m 644 core/tests/interchange/data/dxf/gdal_written.dxf "$corpus/dxf/seed-gdal-written.dxf"
install -m 644 core/tests/interchange/data/dxf/ezdxf_texts.dxf "$corpus/dxf/seed-ezdxf-texts.dxf"
install -m 644 core/tests/interchange/data/dxf/ezdxf_inserts.dxf "$corpus/dxf/seed-ezdxf-inserts.dxf"
# Files cut short: ezdxf's drawing inside its entities, the places' dBASE file inside its
# column descriptors.
head -c 17000 core/tests/interchange/data/dxf/ezdxf_inserts.dxf > "$corpus/dxf/seed-ezdxf-inserts-cut.dxf"
head -c 50 "$fixtures/shape/places.dbf" > "$corpus/dbase/seed-places-header-cut.dbf"

# Shapefiles' .prj texts: the fixtures' and those ogr2ogr wrote for the tests (a datum
# known by name, one only by its ESRI name, a sphere's Mercator), and one cut inside a
# parameter.
mkdir -p "$corpus/shapefile_prj"
rm -f "$corpus/shapefile_prj"/seed-*
for n in places states; do install -m 644 "$fixtures/shape/$n.prj" "$corpus/shapefile_prj/seed-$n.prj"; done
for n in israel_tm british_ng swiss_lv95 michigan_om web_mercator europe_laea; do
  install -m 644 "core/tests/interchange/data/projected_shp/$n.prj" "$corpus/shapefile_prj/seed-$n.prj"
done
head -c 200 core/tests/interchange/data/projected_shp/israel_tm.prj > "$corpus/shapefile_prj/seed-israel_tm-cut.prj"

python3 scripts/make_fuzz_text_seeds.py "$fixtures" "$corpus"
python3 scripts/make_list_file_seeds.py "$corpus"
CV_FIXTURES="$fixtures" scripts/make_gml_seamless_seeds.sh "$build"
python3 scripts/make_shapefile_seeds.py "$fixtures" "$corpus"
python3 scripts/make_native_table_seeds.py "$fixtures" "$corpus"

# Standalone records and index files, made by the core library itself.
lib="$build/lib/libcvcore_testing.so"
if [[ ! -f "$lib" ]]; then
  echo "$lib is missing: build the tree first (cmake --build $build)" >&2
  exit 1
fi
maker="$build/fuzz_seed_maker"
sanitize=()
grep -q '^CV_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && sanitize=(-fsanitize=address,undefined)
g++ -std=c++20 -O1 "${sanitize[@]}" -Icore/include -Icore/src -I. scripts/fuzz_seed_maker.cpp \
    -o "$maker" -L"$build/lib" -lcvcore_testing -Wl,-rpath,"$(cd "$build/lib" && pwd)"
"$maker" "$fixtures" "$corpus"
du -sh "$corpus"/*

# Compiled programs: the programs the tests assemble from their listings.
mkdir -p "$corpus/lxx" "$corpus/clr"
rm -f "$corpus/lxx"/seed-* "$corpus/clr"/seed-*
for t in program_runtime_test program_loader_test outside_call_test; do
  CV_LXX_SEED_DIR="$(pwd)/$corpus/lxx" "$build/bin/programs_$t" >/dev/null
done
rm -f "$corpus/lxx/seed-damaged.lxx"
# Colour files: four colours, none, and one short of its count.
printf '\xcd\xca\x04\x00\x11\x22\x33\x00\x00\x00\xff\x00\xff\xff\xff\x00\x01\x02\x03\x00' \
  > "$corpus/clr/seed-four.clr"
printf '\xcd\xca\x00\x00' > "$corpus/clr/seed-empty.clr"
printf '\xcd\xca\x02\x00\x11\x22\x33\x00' > "$corpus/clr/seed-short.clr"
# Clipboard object blocks: rows without objects, a marker and a standalone record each, and
# a coordinate-system block ('c') of version 500 for longitude/latitude with unit scales.
mkdir -p "$corpus/clipboard_objects"
rm -f "$corpus/clipboard_objects"/seed-*
python3 - "$corpus" <<'PY'
import glob, struct, sys
corpus = sys.argv[1]
d = corpus + '/clipboard_objects'
open(d + '/seed-rows-without-objects', 'wb').write(b'o\x00\x00\x02')
for i, s in enumerate(sorted(glob.glob(corpus + '/standalone/seed-*'))[:8]):
    open('%s/seed-object-%d' % (d, i), 'wb').write(b'o\x01' + open(s, 'rb').read() + b'\x00\x02')
cs = bytearray(568)
struct.pack_into('<Hh', cs, 0, 500, 1)
struct.pack_into('<dddd', cs, 8, 1.0, 1.0, 0.0, 0.0)
open(d + '/seed-coordsys-lonlat', 'wb').write(b'c' + bytes(cs))
PY
# Access tables with their row key file: a table choice (2: "types", the AutoNumber table of
# the test database), the database's length and bytes, then the row key file: the keys in
# order, a file that knew a record now gone, and one cut in the middle of a key.
mkdir -p "$corpus/access_tables"
rm -f "$corpus/access_tables"/seed-*
python3 - "$corpus" <<'PY'
import struct, sys
corpus = sys.argv[1]
db = open('core/tests/tables/data/access/sample.mdb', 'rb').read()
def seed(name, aid):
    with open(corpus + '/access_tables/' + name, 'wb') as f:
        f.write(bytes([2]) + struct.pack('<I', len(db)) + db + aid)
seed('seed-types-keys', struct.pack('<5i', 1, 2, 3, 4, 5))
seed('seed-types-keys-moved', struct.pack('<4i', 42, 1, 4, 5))
seed('seed-types-odd-length', b'\x03\x00\x00\x00\x01\x00')
PY
# Scripts of the scripted server driver, as the server tests write them: a server's name,
# keys, rules with columns of every type, rows, nulls, errors, output values and sequences.
mkdir -p "$corpus/driver_script"
rm -f "$corpus/driver_script"/seed-*
cat > "$corpus/driver_script/seed-lots" <<'SCRIPT'
dbms Oracle
version 10.2.0.1.0
user scott
key LOTS ID
when SELECT ID, LABEL FROM LOTS
columns ID integer, LABEL char 20
row 1 | one
row 2 | two
when INSERT INTO "LOTS" ("LABEL") VALUES (*) RETURNING "ID" INTO ?
out 7
when SELECT max("ID") FROM "LOTS"
columns M integer
row 9
SCRIPT
cat > "$corpus/driver_script/seed-types" <<'SCRIPT'
# Every column type, a null of each, a key of two columns and a failing rule.
dbms PostgreSQL
version 15.4
database gis
quote "
separator .
strict
key public.places id,code
when SELECT * FROM places*
columns id integer, code smallint, price decimal 10, ratio float, day date, at time, stamp datetime, ok logical, raw binary 8, name char 40
row 1 | 2 | 3.5 | 0.25 | 2024-01-31 | 12:30:00 | "2024-01-31 12:30:00" | T | abc | first
row NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL | NULL
when DELETE FROM places
error permission denied for table places
when SELECT count(*) FROM places
once
columns n integer
row 2
when SELECT count(*) FROM places
columns n integer
row 0
SCRIPT
cat > "$corpus/driver_script/seed-geometry" <<'SCRIPT'
dbms Oracle_Spatial
version 11.2
key GIS.ROADS GID
when SELECT GID, NAME, GEOM FROM GIS.ROADS
columns GID integer, NAME char 30, GEOM sdo
row 1 | Main | MDSYS.SDO_GEOMETRY(2002, 8307, NULL, MDSYS.SDO_ELEM_INFO_ARRAY(1, 2, 1), MDSYS.SDO_ORDINATE_ARRAY(1, 2, 3, 4))
row 2 | Side | NULL
when SELECT ID, LABEL FROM HARBOUR
columns ID integer, LABEL annotation
row 1 | NULL
when BEGIN proc(?, ?, ?); END;
out 1.5 | NULL
SCRIPT
# Data files programs read: a choice of character set, then the file. The delimited text
# fixture in two sets, a text of quoted items and numbers, and the head of a binary file.
mkdir -p "$corpus/program_data_file"
rm -f "$corpus/program_data_file"/seed-*
data="$corpus/program_data_file"
{ printf '\0'; head -c 3000 "$fixtures/text/places.csv"; } > "$data/seed-places-csv"
{ printf '\1'; head -c 3000 "$fixtures/text/places.csv"; } > "$data/seed-places-csv-utf8"
printf '\2"Caf\xe9, noir",12,3.5\r\n"open,-7,1e308\n\n  "x" , 99999999999 , -0.0\n' > "$data/seed-quoted-macroman"
{ printf '\3'; head -c 600 "$fixtures/shape/places.dbf"; } > "$data/seed-binary-dbf"
# Whole shapefile tables: the lengths of the .shp, .shx, .dbf and .prj (4 bytes each,
# little-endian), the four files and the .cpg. The fixtures' places, files GDAL wrote, and
# the places again with a .cpg that names no set and one in a Windows code page after a
# byte-order mark.
mkdir -p "$corpus/shapefile_table"
rm -f "$corpus/shapefile_table"/seed-*
shape_seed() {  # OUT BASE [CPG-TEXT]
  local out="$1" base="$2" cpg
  if [[ $# -ge 3 ]]; then cpg="$3"; else cpg="$(cat "$base.cpg" 2>/dev/null || true)"; fi
  python3 - "$out" "$base" "$cpg" <<'PY'
import struct, sys
out, base, cpg = sys.argv[1], sys.argv[2], sys.argv[3]
parts = [open(base + e, "rb").read() for e in (".shp", ".shx", ".dbf", ".prj")]
with open(out, "wb") as f:
    f.write(b"".join(struct.pack("<I", len(p)) for p in parts))
    f.write(b"".join(parts))
    f.write(cpg.encode("utf-8", "surrogateescape"))
PY
}
shapes="$corpus/shapefile_table"
shape_seed "$shapes/seed-places" "$fixtures/shape/places"
for n in lines_shp mpoints_shp; do shape_seed "$shapes/seed-ogr-$n" "$ogr/$n"; done
shape_seed "$shapes/seed-european-laea" core/tests/interchange/data/projected_shp/europe_laea "UTF-8"
shape_seed "$shapes/seed-places-cpg-unknown" "$fixtures/shape/places" "KOI9-Q"
shape_seed "$shapes/seed-israel-cpg-1252" core/tests/interchange/data/projected_shp/israel_tm $'\xef\xbb\xbf1252\r\n'
# Translator data sets: the format byte (0 GeoPackage, 1 GeoJSON, 2 KML), then the file.
# The smallest of the tests' data sets of each format, and a GeoJSON file cut inside a
# feature.
mkdir -p "$corpus/translator_table"
rm -f "$corpus/translator_table"/seed-*
tr=core/tests/interchange/data/translator
{ printf '\0'; cat "$tr/curves.gpkg"; } > "$corpus/translator_table/seed-curves-gpkg"
{ printf '\1'; cat "$tr/heights.geojson"; } > "$corpus/translator_table/seed-heights-geojson"
{ printf '\1'; head -c 700 "$tr/heights.geojson"; } > "$corpus/translator_table/seed-heights-geojson-cut"
# The KML file's first three places, closed as a document, and the same cut inside a place.
python3 - "$tr/places.kml" "$corpus/translator_table" <<'PY'
import sys
text = open(sys.argv[1], "rb").read()
end = 0
for _ in range(3):
    end = text.index(b"</Placemark>", end) + len(b"</Placemark>")
with open(sys.argv[2] + "/seed-places-kml", "wb") as f:
    f.write(b"\2" + text[:end] + b"\n</Folder>\n</Document></kml>\n")
with open(sys.argv[2] + "/seed-places-kml-cut", "wb") as f:
    f.write(b"\2" + text[:end - 200])
PY
