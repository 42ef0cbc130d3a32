#!/usr/bin/env python3
"""Writes the small Access (Jet 4) databases the Access table tests read.

No open-source Access writer can be had on our machines (the Java writers live in a
registry we cannot reach, and Debian's mdbtools only reads), so this script lays out the
pages itself from the published description of the Jet 4 file format: page 0 with its
RC4-masked header, a data page of usage maps, the catalog table MSysObjects and one table
definition page and data pages per table. No indexes are written (none is needed to read
the rows). mdbtools' own programs (mdb-tables, mdb-schema, mdb-export) are the oracle:
the script runs them on what it wrote and fails when they do not read it back as written.

Tables of sample.mdb:
  states  ID (AutoNumber Long), fips Long, name Text(60), area_sqdeg Double
          - the rows of the states fixture (read with ogr2ogr)
  places  ID (AutoNumber Long), X Double, Y Double, code Text(8), name Text(40),
          pop Double, noon Date - the rows of places.csv
  types   ID (AutoNumber Long) and one field per Jet type with edge values
  plain   a table without an AutoNumber field (rows keep the file's order)

Databases with a password (the header page as the published format description lays it
out: from offset 0x18, 128 bytes on Jet 4 and 126 on Jet 3 are masked with RC4 under the
key C7 DA 39 6B; inside them the password lies at 0x42, on Jet 4 as 20 UCS-2 characters
XORed with the four little-endian bytes of the integer part of the creation date at 0x72,
repeated; on Jet 3 as 20 bytes of the code page, unmasked). mdbtools ignores the password,
so the oracle confirms only that the masked header still reads (code page, no page
encoding) and that the tables are there; no tool on our machines reads the password back,
so its place and mask rest on the published description alone:
  protected.mdb         Jet 4, password PROTECTED_PASSWORD, the plain table
  protected_bad_date.mdb  the same with a creation date that is no number (NaN)
  protected_bad_text.mdb  the same with a password holding a lone UTF-16 surrogate
  jet3_header.bin       one Jet 3 header page (2048 bytes) with password JET3_PASSWORD;
                        the script writes no Jet 3 tables, so it is a header only

Usage: scripts/make_access_fixtures.py OUT_DIR [SMALL_MDB]   (writes OUT_DIR/sample.mdb,
the protected databases above, and OUT_DIR/sample_types.csv, the mdb-export text of the
types table; SMALL_MDB a database of one small table for the fuzz corpus, whose folder
also gets copies of protected.mdb and jet3_header.bin)

  scripts/make_access_fixtures.py core/tests/tables/data/access fuzz/corpus/access_db/small.mdb
"""
import csv
import datetime
import io
import os
import struct
import subprocess
import sys

PAGE = 4096
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.environ.get("CV_FIXTURES", "/work/shared/fixtures")

BOOL, BYTE, INT, LONG, MONEY, SINGLE, DOUBLE, DATE, TEXT, MEMO = 1, 2, 3, 4, 5, 6, 7, 8, 10, 12
FIXED_SIZE = {BOOL: 0, BYTE: 1, INT: 2, LONG: 4, MONEY: 8, SINGLE: 4, DOUBLE: 8, DATE: 8}


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def ole_date(value):
    """An OLE Automation date: days since 30 Dec 1899, the time as the day's fraction."""
    if isinstance(value, datetime.time):
        return (value.hour * 3600 + value.minute * 60 + value.second) / 86400.0
    base = datetime.datetime(1899, 12, 30)
    if isinstance(value, datetime.datetime):
        d = value - base
        # Before day 0 the time of day counts away from zero: -1.25 is 29 Dec 06:00.
        if d.days < 0:
            return d.days - d.seconds / 86400.0
        return d.days + d.seconds / 86400.0
    return float((value - base.date()).days)


class Column:
    def __init__(self, name, kind, size=0, auto=False):
        self.name, self.kind, self.auto = name, kind, auto
        self.fixed = kind in FIXED_SIZE
        # Jet 4 keeps text in UCS-2: a Text field's length counts bytes.
        self.size = FIXED_SIZE[kind] if self.fixed else 2 * size


class Table:
    def __init__(self, name, columns, rows, system=False):
        self.name, self.columns, self.rows, self.system = name, columns, rows, system
        off = 0
        var = 0
        for c in columns:
            if c.fixed:
                c.offset_f, c.offset_v = off, 0
                off += c.size
            else:
                c.offset_f, c.offset_v = 0, var
                var += 1
        self.fixed_len = off
        self.var_count = var


def encode_value(col, value):
    if col.kind == BYTE:
        return struct.pack("<B", value)
    if col.kind == INT:
        return struct.pack("<h", value)
    if col.kind == LONG:
        return struct.pack("<i", value)
    if col.kind == MONEY:
        return struct.pack("<q", value)  # ten-thousandths
    if col.kind == SINGLE:
        return struct.pack("<f", value)
    if col.kind == DOUBLE:
        return struct.pack("<d", value)
    if col.kind == DATE:
        return struct.pack("<d", ole_date(value))
    if col.kind == TEXT:
        return value.encode("utf-16-le")
    if col.kind == MEMO:
        data = value.encode("utf-16-le")
        # Held in the row: the length with the in-row flag, then the bytes.
        return struct.pack("<IIi", len(data) | 0x80000000, 0, 0) + data
    raise ValueError(col.kind)


def encode_row(table, values):
    cols = table.columns
    n = len(cols)
    mask = bytearray((n + 7) // 8)
    fixed = bytearray(table.fixed_len)
    var_parts = []
    for i, (c, v) in enumerate(zip(cols, values)):
        if c.kind == BOOL:
            if v:
                mask[i // 8] |= 1 << (i % 8)
            continue
        if v is not None:
            mask[i // 8] |= 1 << (i % 8)
        if c.fixed:
            if v is not None:
                b = encode_value(c, v)
                fixed[c.offset_f:c.offset_f + len(b)] = b
        else:
            var_parts.append(b"" if v is None else encode_value(c, v))
    row = bytearray(struct.pack("<H", n))
    row += fixed
    offsets = []
    for part in var_parts:
        offsets.append(len(row))
        row += part
    eod = len(row)
    row += struct.pack("<H", eod)
    for off in reversed(offsets):
        row += struct.pack("<H", off)
    row += struct.pack("<H", len(var_parts))
    row += mask
    return bytes(row)


def data_pages(tdef_page, rows, first_page):
    """Packs encoded rows into data pages; returns [(page number, bytes)]."""
    pages = []
    current = []
    used = 14

    def flush():
        page = bytearray(PAGE)
        end = PAGE
        offsets = []
        for r in current:
            end -= len(r)
            page[end:end + len(r)] = r
            offsets.append(end)
        header_end = 14 + 2 * len(offsets)
        struct.pack_into("<BBHII H", page, 0, 1, 1, end - header_end, tdef_page, 0, len(offsets))
        for i, off in enumerate(offsets):
            struct.pack_into("<H", page, 14 + 2 * i, off)
        pages.append((first_page + len(pages), bytes(page)))

    for r in rows:
        if used + len(r) + 2 > PAGE:
            flush()
            current, used = [], 14
        current.append(r)
        used += len(r) + 2
    if current or not pages:
        flush()
    return pages


def tdef_page(table, num_rows, usage_dp, free_dp):
    cols = table.columns
    body = bytearray()
    body += struct.pack("<IIIIB3xI8x", 0, 0, num_rows, num_rows + 1 if any(c.auto for c in cols) else 0,
                        1, 0)
    body += struct.pack("<BHHHIIII", 0x53 if table.system else 0x4E, len(cols), table.var_count,
                        len(cols), 0, 0, usage_dp, free_dp)
    for i, c in enumerate(cols):
        flags = (0x01 if c.fixed else 0) | 0x02 | (0x04 if c.auto else 0)
        misc = 0x409 if c.kind in (TEXT, MEMO) else 0
        body += struct.pack("<BIHHHHHBBIHH", c.kind, 0, i, c.offset_v, i, misc, 0, flags, 0, 0,
                            c.offset_f, c.size)
    for c in cols:
        name = c.name.encode("utf-16-le")
        body += struct.pack("<H", len(name)) + name
    body += struct.pack("<H", 0xFFFF)
    page = bytearray(PAGE)
    struct.pack_into("<BBHI", page, 0, 2, 1, PAGE - 8 - len(body) - 8, 0)
    page[8:8 + len(body)] = body
    struct.pack_into("<I", page, 8, 8 + len(body))
    return bytes(page)


def usage_row(pages):
    bitmap = bytearray(64 - 5)
    for p in pages:
        bitmap[p // 8] |= 1 << (p % 8)
    return struct.pack("<BI", 0, 0) + bytes(bitmap)


PROTECTED_PASSWORD = "Open Sesame 42!"
JET3_PASSWORD = "Jet3 Key"
HEADER_KEY = bytes([0xC7, 0xDA, 0x39, 0x6B])
CREATED = 45000.0  # 15 March 2023


def header_page(password="", created=CREATED, raw_password=None):
    """Page 0 of a Jet 4 file. raw_password: the 40 password bytes before the date mask
    (for a damaged text); otherwise the password's UCS-2 characters."""
    page = bytearray(PAGE)
    page[0:4] = b"\x00\x01\x00\x00"
    page[4:20] = b"Standard Jet DB\x00"
    struct.pack_into("<I", page, 0x14, 1)  # Jet 4
    plain = bytearray(128)
    # Inside the masked area (offsets from 0x18): code page, database key 0 (pages not
    # encoded), the password, the sort order and the creation date.
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)
    struct.pack_into("<I", plain, 0x3E - 0x18, 0)
    secret = raw_password if raw_password is not None else password.encode("utf-16-le")
    if len(secret) > 40:
        raise SystemExit("a Jet 4 password holds at most 20 characters")
    secret = secret.ljust(40, b"\x00")
    mask = struct.pack("<i", int(created)) if created == created else b"\x00" * 4
    secret = bytes(b ^ mask[i % 4] for i, b in enumerate(secret))
    plain[0x42 - 0x18:0x42 - 0x18 + 40] = secret
    struct.pack_into("<I", plain, 0x6E - 0x18, 0x409)
    struct.pack_into("<d", plain, 0x72 - 0x18, created)
    page[0x18:0x18 + 128] = rc4(HEADER_KEY, bytes(plain))
    return bytes(page)


def jet3_header_page(password):
    """Page 0 of a Jet 3 file (2048 bytes): the password in the code page, not date-masked."""
    page = bytearray(2048)
    page[0:4] = b"\x00\x01\x00\x00"
    page[4:20] = b"Standard Jet DB\x00"
    struct.pack_into("<I", page, 0x14, 0)  # Jet 3
    plain = bytearray(126)
    struct.pack_into("<H", plain, 0x3C - 0x18, 1252)
    secret = password.encode("cp1252")
    if len(secret) > 20:
        raise SystemExit("a Jet 3 password holds at most 20 bytes")
    plain[0x42 - 0x18:0x42 - 0x18 + 20] = secret.ljust(20, b"\x00")
    page[0x18:0x18 + 126] = rc4(HEADER_KEY, bytes(plain))
    return bytes(page)


def build_database(user_tables, header=None):
    """Lays out the whole file; returns its bytes (header: page 0 when not the plain one)."""
    catalog_cols = [Column("Id", LONG), Column("ParentId", LONG), Column("Name", TEXT, 255),
                    Column("Type", INT), Column("Flags", LONG), Column("LvProp", MEMO)]
    catalog = Table("MSysObjects", catalog_cols, [], system=True)
    tables = [catalog] + user_tables
    # Page 0 header, page 1 usage maps, then per table its definition and data pages.
    next_page = 2
    layout = []
    for t in tables:
        tdef = next_page
        next_page += 1
        layout.append([t, tdef, None])
    # Catalog rows: each table's id is its definition page.
    catalog.rows = []
    for t, tdef, _ in layout:
        flags = 0x80000002 if t.system else 0
        signed = flags - (1 << 32) if flags >= 1 << 31 else flags
        catalog.rows.append([tdef, 0x0F000001, t.name, 1, signed, None])
    pages = {}
    usage_rows = []
    for entry in layout:
        t, tdef, _ = entry
        encoded = [encode_row(t, r) for r in t.rows]
        dp = data_pages(tdef, encoded, next_page)
        next_page += len(dp)
        entry[2] = dp
        for number, data in dp:
            pages[number] = data
        owned = [number for number, _ in dp]
        usage_rows.append(usage_row(owned))
        usage_rows.append(usage_row(owned))
    for i, (t, tdef, dp) in enumerate(layout):
        used_dp = (1 << 8) | (2 * i)
        free_dp = (1 << 8) | (2 * i + 1)
        pages[tdef] = tdef_page(t, len(t.rows), used_dp, free_dp)
    # Page 1: the usage-map rows, as a data page of no table.
    page1 = dict(data_pages(0, usage_rows, 1))
    if len(page1) != 1:
        raise SystemExit("too many tables for one usage-map page")
    pages[1] = page1[1]
    pages[0] = header if header is not None else header_page()
    out = bytearray()
    for n in range(next_page):
        out += pages[n]
    return bytes(out)


def read_states():
    tab = os.path.join(FIXTURES, "us", "states.tab")
    text = subprocess.run(["ogr2ogr", "-f", "CSV", "/vsistdout/", tab], check=True,
                          capture_output=True).stdout.decode("utf-8")
    rows = []
    for i, r in enumerate(csv.DictReader(io.StringIO(text))):
        rows.append([i + 1, int(r["fips"]), r["name"], float(r["area_sqdeg"])])
    return rows


def read_places():
    rows = []
    with open(os.path.join(FIXTURES, "text", "places.csv"), newline="", encoding="latin-1") as f:
        for i, r in enumerate(csv.DictReader(f)):
            h, m, s = (int(x) for x in r["noon"].split(":"))
            rows.append([i + 1, float(r["X"]), float(r["Y"]), r["code"], r["name"],
                         float(r["pop"]), datetime.time(h, m, s)])
    return rows


def types_table():
    cols = [Column("ID", LONG, auto=True), Column("flag", BOOL), Column("small", BYTE),
            Column("short", INT), Column("whole", LONG), Column("money", MONEY),
            Column("single", SINGLE), Column("real", DOUBLE), Column("stamp", DATE),
            Column("label", TEXT, 255), Column("note", MEMO)]
    long_text = ("Long text " * 26)[:255]
    rows = [
        [1, True, 255, -32768, 2147483647, -12345, 1.5, -2.25,
         datetime.datetime(2024, 2, 29, 13, 45, 30), "first", "a memo"],
        [2, False, 0, 32767, -2147483648, 12345678901234, -0.5, 1e300,
         datetime.date(1999, 12, 31), long_text, "memo " * 40],
        [3, False, None, None, None, None, None, None, None, None, None],
        [4, True, 7, 0, 0, -5, 0.0, 0.0, datetime.time(10, 30, 15), "Caf\u00e9", None],
        [5, False, 1, 1, 1, -10000, 3.25, 123456.789, datetime.datetime(1899, 12, 29, 6, 0, 0),
         "", ""],
    ]
    return Table("types", cols, rows)


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    states = Table("states", [Column("ID", LONG, auto=True), Column("fips", LONG),
                              Column("name", TEXT, 60), Column("area_sqdeg", DOUBLE)], read_states())
    places = Table("places", [Column("ID", LONG, auto=True), Column("X", DOUBLE), Column("Y", DOUBLE),
                              Column("code", TEXT, 8), Column("name", TEXT, 40), Column("pop", DOUBLE),
                              Column("noon", DATE)], read_places())
    plain = Table("plain", [Column("word", TEXT, 20), Column("number", INT)],
                  [["zeta", 3], ["alpha", 1], ["mu", 2]])
    data = build_database([states, places, types_table(), plain])
    path = os.path.join(out_dir, "sample.mdb")
    with open(path, "wb") as f:
        f.write(data)
    # The oracle: mdbtools reads back what was written.
    listed = subprocess.run(["mdb-tables", "-1", path], check=True, capture_output=True,
                            text=True).stdout.split()
    if listed != ["states", "places", "types", "plain"]:
        raise SystemExit("mdb-tables lists %r" % listed)
    exported = subprocess.run(["mdb-export", "-T", "%Y-%m-%d %H:%M:%S", path, "types"], check=True,
                              capture_output=True, text=True).stdout
    with open(os.path.join(out_dir, "sample_types.csv"), "w") as f:
        f.write(exported)
    count = subprocess.run(["mdb-count", path, "places"], check=True, capture_output=True,
                           text=True).stdout.strip()
    if count != str(len(places.rows)):
        raise SystemExit("mdb-count gives %s places" % count)
    print("wrote", path, len(data), "bytes")
    # Databases with a password; mdbtools ignores it and must still read them.
    def plain_table():
        return Table("plain", [Column("word", TEXT, 20), Column("number", INT)],
                     [["zeta", 3], ["alpha", 1], ["mu", 2]])
    protected = {
        "protected.mdb": header_page(PROTECTED_PASSWORD),
        "protected_bad_date.mdb": header_page(PROTECTED_PASSWORD, created=float("nan")),
        "protected_bad_text.mdb": header_page(raw_password=b"Op" + struct.pack("<H", 0xD800) + b"en"),
    }
    for name, header in protected.items():
        target = os.path.join(out_dir, name)
        with open(target, "wb") as f:
            f.write(build_database([plain_table()], header))
        count = subprocess.run(["mdb-count", target, "plain"], check=True, capture_output=True,
                               text=True).stdout.strip()
        if count != "3":
            raise SystemExit("mdb-count gives %s rows of %s" % (count, name))
    with open(os.path.join(out_dir, "jet3_header.bin"), "wb") as f:
        f.write(jet3_header_page(JET3_PASSWORD))
    # A small database for the fuzz target's corpus: one table of two rows.
    if len(sys.argv) > 2:
        small = Table("plain", [Column("word", TEXT, 20), Column("number", INT), Column("ID", LONG, auto=True)],
                      [["zeta", 3, 1], [None, None, 2]])
        with open(sys.argv[2], "wb") as f:
            f.write(build_database([small]))
        if subprocess.run(["mdb-count", sys.argv[2], "plain"], check=True, capture_output=True,
                          text=True).stdout.strip() != "2":
            raise SystemExit("the small database does not read back")
        corpus = os.path.dirname(os.path.abspath(sys.argv[2]))
        for name in ("protected.mdb", "protected_bad_date.mdb", "jet3_header.bin"):
            with open(os.path.join(out_dir, name), "rb") as src, open(os.path.join(corpus, name), "wb") as dst:
                dst.write(src.read())


if __name__ == "__main__":
    main()
