#!/usr/bin/python3
"""Reference tables for the dBASE tests, read by an outside reader (Debian python3-dbfread).

- core/tests/tables/data/shape_<name>.csv: the fixtures' shapefile .dbf files.
- core/tests/tables/data/written_sample.csv: the sample .dbf that this project's writer
  makes (the test DbfSource.WrittenDbaseFileReadsTheSameInDbfread copies it out when
  CV_DBF_SAMPLE_OUT is set).

The header row holds NAME:TYPE:LENGTH:DECIMALS of every field; values are written as
dbfread gives them (numbers with repr, dates as ISO text, logicals as True/False, blank
fields as empty text). Usage: scripts/make_dbf_reference.py [build folder [test executable]]
"""
import csv
import os
import subprocess
import sys
import tempfile

import dbfread

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(os.path.dirname(ROOT), "shared", "fixtures")
OUT = os.path.join(ROOT, "core", "tests", "tables", "data")


def cell(value):
    if value is None:
        return ""
    if isinstance(value, float):
        return repr(value)
    return str(value)


def dump(dbf_path, csv_path):
    table = dbfread.DBF(dbf_path, encoding="cp1252", char_decode_errors="strict")
    with open(csv_path, "w", newline="", encoding="utf-8") as out:
        w = csv.writer(out, lineterminator="\n")
        w.writerow(["%s:%s:%d:%d" % (f.name, f.type, f.length, f.decimal_count)
                    for f in table.fields])
        for record in table:
            w.writerow([cell(v) for v in record.values()])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in ("states", "places", "borders"):
        dump(os.path.join(FIXTURES, "shape", name + ".dbf"),
             os.path.join(OUT, "shape_%s.csv" % name))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "tables")
    test = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "bin", "tables_dbase_source_test")
    with tempfile.TemporaryDirectory() as tmp:
        sample = os.path.join(tmp, "sample.dbf")
        env = dict(os.environ, CV_DBF_SAMPLE_OUT=sample)
        subprocess.run([test, "--gtest_filter=DbfSource.WrittenDbaseFileReadsTheSameInDbfread"],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not os.path.exists(sample):
            sys.exit("the test did not write its sample: " + test)
        dump(sample, os.path.join(OUT, "written_sample.csv"))


if __name__ == "__main__":
    main()
