#!/bin/sh
# Makes the workbooks of the worksheet tests and their references with LibreOffice
# (headless; Debian's libreoffice-calc-nogui): every sources file in
# core/tests/tables/data/worksheets/ (*.fods spreadsheets, *.csv texts) becomes an Excel 97
# workbook (.xls, BIFF8), and LibreOffice then reads each workbook back and writes the
# cells it shows, one CSV file per sheet (<name>-<sheet>.csv). The tests compare what our
# reader finds with those references; they never run LibreOffice.
#
# LibreOffice writes neither Excel 95 (BIFF5) nor Lotus files: the tests build those
# bytes themselves.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
data="$here/core/tests/tables/data/worksheets"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
command -v soffice >/dev/null || { echo "soffice is missing: apt-get install libreoffice-calc-nogui" >&2; exit 1; }
cd "$data"
for src in *.fods *.csv; do
  [ -e "$src" ] || continue
  case "$src" in *-*.csv) continue ;; esac  # references, not sources
  soffice --headless --convert-to 'xls:MS Excel 97' --outdir "$work/xls" "$data/$src" >/dev/null 2>&1
done
for xls in "$work"/xls/*.xls; do
  cp "$xls" "$data/"
  # Comma, double quote, UTF-8, from row 1; formatted as shown; every sheet to a file.
  soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1' \
    --outdir "$work/back" "$xls" >/dev/null 2>&1
done
cp "$work"/back/*.csv "$data/"
ls -l "$data"
