#!/usr/bin/env python3
"""Reference tables of the interchange writer, read by an independent reader.

Exports fixture tables through the launcher of a build tree (Export ... Into x.cvf),
gives GDAL's ogrinfo a copy of each written pair under the extensions its MapInfo driver
knows, and writes what ogrinfo read (one line per feature: the geometry as WKT, then the
attribute values) into core/tests/interchange/data/exported_NAME.csv. Tables exported as
dBASE (Export ... Into x.dbf) are read the same way into exported_NAME_dbf.csv (the
attribute values only), and the language driver byte of dBASE exports with a Charset
clause, as ogrinfo decodes it, into dbf_language_drivers.csv, and the .cpg of exports in
sets that byte cannot name, with ogrinfo's reading of it, into dbf_code_page_files.csv. The tests export the same
tables and compare their files, read back, with these tables; no test runs ogrinfo. Usage: scripts/make_interchange_reference.py [BUILD-DIR] (default build/asan)."""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.environ.get("CV_FIXTURES", os.path.join(ROOT, "..", "shared", "fixtures"))
TABLES = [("world/places", "places"), ("shapes/shapes", "shapes")]
DBF_TABLES = [("world/places", "places"), ("world/countries", "countries")]


def features(path):
    out = subprocess.run(["ogrinfo", "-q", "-al", path], check=True, capture_output=True,
                         text=True, encoding="latin-1").stdout
    rows, current = [], None
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            current = {"attrs": [], "wkt": ""}
            rows.append(current)
        elif current is not None:
            m = re.match(r"^  (\w+) \((\w+)\) = (.*)$", line)
            if m:
                current["attrs"].append(m.group(3))
            elif line.startswith("  ") and not line.startswith("  Style"):
                current["wkt"] = line.strip()
    return rows


def named_features(path):
    """Every feature's attributes by field name, in the layer's field order; a field the
    reader leaves unset or null is empty. The dBASE files name their code page (language
    driver byte), so ogrinfo gives the texts in UTF-8."""
    summary = subprocess.run(["ogrinfo", "-so", "-al", path], check=True, capture_output=True,
                             text=True, encoding="utf-8").stdout
    names = [m.group(1) for m in re.finditer(r"^(\w+): \w+ \(", summary, re.M)]
    out = subprocess.run(["ogrinfo", "-q", "-al", path], check=True, capture_output=True,
                         text=True, encoding="utf-8").stdout
    rows, current = [], None
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            current = {}
            rows.append(current)
        elif current is not None:
            m = re.match(r"^  (\w+) \((\w+)\) = (.*)$", line)
            if m:
                current[m.group(1)] = "" if m.group(3) == "(null)" else m.group(3)
    return [[r.get(n, "") for n in names] for r in rows]


# The Charset clauses whose dBASE language driver byte the independent reader decodes.
LDID_CHARSETS = ["WindowsLatin1", "WindowsLatin2", "WindowsCyrillic", "WindowsGreek", "WindowsTurkish",
                 "MacRoman", "MacCentralEuropean", "CodePage437", "CodePage850", "CodePage852",
                 "ISO8859_1"]


def language_drivers(launcher, work):
    """What ogrinfo makes of the language driver byte of a dBASE export per Charset:
    charset, the byte, the encoding GDAL takes from it (empty when it takes none)."""
    rows = []
    for charset in LDID_CHARSETS:
        dbf = os.path.join(work, "ldid_%s.dbf" % charset)
        text = 'Open Table "%s.tab" As t\nExport t Into "%s" Charset "%s" Overwrite\n' % (
            os.path.join(FIXTURES, "world/places"), dbf, charset)
        subprocess.run([launcher], input=text, text=True, check=True)
        out = subprocess.run(["ogrinfo", "-so", "-al", "-mdd", "all", dbf], check=True,
                             capture_output=True, text=True).stdout
        meta = dict(line.strip().split("=", 1) for line in out.splitlines()
                    if line.strip().startswith(("LDID_VALUE=", "ENCODING_FROM_LDID=")))
        rows.append([charset, meta.get("LDID_VALUE", "0"), meta.get("ENCODING_FROM_LDID", "")])
    return rows


# Sets a dBASE export names by a .cpg beside the file: those its language driver byte cannot
# name, and one that it can (over a .cpg left by an earlier export in another set).
CPG_CHARSETS = ["UTF-8", "ISO8859_1", "ISO8859_2", "WindowsLatin1"]


def code_page_files(launcher, work):
    """What GDAL reads from the .cpg of a dBASE export of the countries per Charset:
    charset, the .cpg's text, the encoding ogrinfo takes from it, and the name of the
    countries' row 61 as ogrinfo decodes it (UTF-8)."""
    rows = []
    for charset in CPG_CHARSETS:
        dbf = os.path.join(work, "cpg_%s.dbf" % charset)
        # A .cpg of another set already there is replaced by the export's.
        with open(dbf[:-4] + ".cpg", "w") as f:
            f.write("UTF-8" if charset != "UTF-8" else "1252")
        text = 'Open Table "%s.tab" As t\nExport t Into "%s" Charset "%s" Overwrite\n' % (
            os.path.join(FIXTURES, "world/countries"), dbf, charset)
        subprocess.run([launcher], input=text, text=True, check=True)
        with open(dbf[:-4] + ".cpg") as f:
            cpg = f.read()
        out = subprocess.run(["ogrinfo", "-so", "-al", "-mdd", "all", dbf], check=True,
                             capture_output=True, text=True).stdout
        meta = dict(line.strip().split("=", 1) for line in out.splitlines()
                    if line.strip().startswith("SOURCE_ENCODING="))
        names = subprocess.run(["ogrinfo", "-q", "-al", "-fid", "60", dbf], check=True,
                               capture_output=True, text=True, encoding="utf-8").stdout
        name = re.search(r"^  NAME \(String\) = (.*)$", names, re.M)
        rows.append([charset, cpg, meta.get("SOURCE_ENCODING", ""), name.group(1) if name else ""])
    return rows


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan")
    launcher = os.path.join(build, "bin", "zodavozi")
    work = tempfile.mkdtemp()
    try:
        for rel, name in TABLES:
            cvf = os.path.join(work, name + ".cvf")
            text = 'Open Table "%s.tab" As t\nExport t Into "%s" Overwrite\n' % (
                os.path.join(FIXTURES, rel), cvf)
            subprocess.run([launcher], input=text, text=True, check=True)
            shutil.copy(cvf, os.path.join(work, name + ".mif"))
            shutil.copy(os.path.join(work, name + ".cvd"), os.path.join(work, name + ".mid"))
            target = os.path.join(ROOT, "core", "tests", "interchange", "data", "exported_%s.csv" % name)
            with open(target, "w", newline="", encoding="utf-8") as f:
                w = csv.writer(f)
                w.writerow(["WKT", "attributes..."])
                for feat in features(os.path.join(work, name + ".mif")):
                    w.writerow([feat["wkt"]] + feat["attrs"])
        for rel, name in DBF_TABLES:
            dbf = os.path.join(work, name + ".dbf")
            text = 'Open Table "%s.tab" As t\nExport t Into "%s" Overwrite\n' % (
                os.path.join(FIXTURES, rel), dbf)
            subprocess.run([launcher], input=text, text=True, check=True)
            target = os.path.join(ROOT, "core", "tests", "interchange", "data", "exported_%s_dbf.csv" % name)
            with open(target, "w", newline="", encoding="utf-8") as f:
                w = csv.writer(f)
                w.writerow(["attributes..."])
                for attrs in named_features(dbf):
                    w.writerow(attrs)
        target = os.path.join(ROOT, "core", "tests", "interchange", "data", "dbf_language_drivers.csv")
        with open(target, "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f)
            w.writerow(["charset", "byte", "encoding"])
            for row in language_drivers(launcher, work):
                w.writerow(row)
        target = os.path.join(ROOT, "core", "tests", "interchange", "data", "dbf_code_page_files.csv")
        with open(target, "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f, lineterminator="\n")
            w.writerow(["charset", "cpg", "encoding", "row61"])
            for row in code_page_files(launcher, work):
                w.writerow(row)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
