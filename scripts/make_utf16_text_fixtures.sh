#!/bin/sh
# Delimited text saved as "Unicode text" (UTF-16 with its byte-order mark), as spreadsheets
# write it, made by iconv from one UTF-8 source, and what ogr2ogr reads from that source:
#   towns_utf16le.txt   tab-delimited, UTF-16LE with the mark FF FE, LF line ends
#   towns_utf16be.csv   comma-delimited, UTF-16BE with the mark FE FF, CR LF line ends and
#                       no line end after its last line
#   towns_reference.csv the rows as ogr2ogr reads the UTF-8 source (UTF-8): what the tests
#                       compare both files with.
# The rows hold letters of several scripts, a character beyond the 16-bit range (a
# surrogate pair in UTF-16), a quoted delimiter and an empty text.
# Run from the source tree; the outputs are committed, no test runs these tools.
set -eu
out=core/tests/tables/data/delimited
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/towns.csv" <<'CSV'
code,name,pop
1,Århus,285273
2,"Köln, am Rhein",1084831
3,Łódź,670642
4,Москва,13010112
5,𝔊otha,45410
6,,0
CSV
ogr2ogr -f CSV "$tmp/ref.csv" "$tmp/towns.csv"
cp "$tmp/ref.csv" "$out/towns_reference.csv"
# Tabs in place of the commas outside quotes (the one quoted field loses its quotes).
sed -e 's/"Köln, am Rhein"/KÖLN_PLACEHOLDER/' -e 's/,/\t/g' -e 's/KÖLN_PLACEHOLDER/"Köln, am Rhein"/' \
  "$tmp/towns.csv" > "$tmp/towns_tab.txt"
# iconv's UTF-16 is the machine's order with its mark (little-endian here); UTF-16BE has no
# mark, so it is written first.
iconv -f UTF-8 -t UTF-16LE "$tmp/towns_tab.txt" | { printf '\377\376'; cat; } > "$out/towns_utf16le.txt"
sed 's/$/\r/' "$tmp/towns.csv" | head -c -2 | iconv -f UTF-8 -t UTF-16BE | { printf '\376\377'; cat; } \
  > "$out/towns_utf16be.csv"
