#!/bin/sh
# Small tables in other character sets than the fixtures' WindowsLatin1, and what an
# independent reader makes of them:
#   cities_utf8.csv   comma-delimited text with a header line, UTF-8 (the source below)
#   cities_1251.csv   the same converted to WindowsCyrillic by iconv
#   cities_1251.dbf   the same written as dBASE by ogr2ogr in code page 1251
#   cities_reference.csv  the dBASE file as ogr2ogr reads it back (decoding its code
#                     page), UTF-8: the reference the tests compare with.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/tables/data/charset
mkdir -p "$out"
cat > "$out/cities_utf8.csv" <<'CSV'
id,name,note
1,Москва,«столица»
2,Санкт-Петербург,№ 2
3,Київ,"Україна, ї і є"
4,Минск,Беларусь
5,Sofia,София
6,"Ёлки ""Палки""",quoted
7,Plain,ASCII only
CSV
iconv -f UTF-8 -t CP1251 "$out/cities_utf8.csv" > "$out/cities_1251.csv"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ogr2ogr -f "ESRI Shapefile" -lco ENCODING=CP1251 "$tmp/cities_1251.dbf" "$out/cities_utf8.csv"
cp "$tmp/cities_1251.dbf" "$out/cities_1251.dbf"
ogr2ogr -f CSV "$tmp/ref.csv" "$tmp/cities_1251.dbf"
cp "$tmp/ref.csv" "$out/cities_reference.csv"
