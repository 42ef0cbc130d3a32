#!/bin/sh
# The reference of a report's data: the rows GDAL reads from the fixture us/states.tab
# (the code and the name of each state, in row order), written by ogr2ogr as CSV. The
# report tests compare the rows of the dBASE file Create Report writes from the same
# table with it. Run from the repository root:
#   scripts/make_report_data_reference.sh [fixtures folder]
set -e
fixtures=${1:-../shared/fixtures}
out=core/tests/automation/data/states_report_rows.csv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ogr2ogr -f CSV "$work/rows.csv" "$fixtures/us/states.tab" -select fips,name
cp "$work/rows.csv" "$out"
wc -l "$out"
