#!/usr/bin/env python3
"""Writes core/tests/foundation/data/codepages.csv: how an independent implementation
(Python's codecs) decodes the bytes of the code pages behind our character-set ids, and
which bytes are lead bytes of the double-byte pages. The tests compare the character-set
layer against it and never need Python.

Rows: kind,charset,bytes(hex),utf8(hex)
  char  - the byte sequence decodes to the UTF-8 text
  lead  - the byte is a lead byte (utf8 empty)
Bytes an encoding leaves undefined are not listed. MacIcelandic, MacCroatian, MacArabic,
MacHebrew, MacThai and the Mac CJK pages are left out: the conversion library we use has
no tables for them, so those sets do not convert.

The lead rows come from the pairs that decode; the pages' user-defined rows add lead
bytes that no decoder knows, which the test allows for."""
import os

SINGLE = {
    1: "iso8859_1", 2: "iso8859_2", 5: "iso8859_5", 7: "iso8859_7", 9: "iso8859_9",
    10: "cp1252", 11: "cp1250", 12: "cp1256", 13: "cp1251", 14: "cp1253", 15: "cp1255",
    16: "cp1254", 21: "mac_roman", 23: "mac_greek", 25: "mac_latin2", 27: "mac_cyrillic",
    30: "mac_turkish", 35: "cp850", 36: "cp852", 37: "cp857",
    38: "cp860", 39: "cp861", 40: "cp863", 41: "cp865", 42: "cp855", 43: "cp864",
    44: "cp869", 54: "cp874", 55: "cp1257", 56: "cp1258",
}
DOUBLE = {17: "cp950", 18: "gbk", 19: "cp932", 20: "cp949"}
SAMPLE_TRAILS = (0x40, 0x5C, 0xA1, 0xFE)


def decode(data, codec):
    try:
        return data.decode(codec)
    except UnicodeDecodeError:
        return None


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "core", "tests", "foundation", "data", "codepages.csv")
    rows = ["kind,charset,bytes,utf8"]
    for cs, codec in sorted(SINGLE.items()):
        for b in range(1, 256):
            text = decode(bytes([b]), codec)
            if text is None or len(text) != 1:
                continue
            rows.append("char,%d,%02X,%s" % (cs, b, text.encode("utf-8").hex().upper()))
    for cs, codec in sorted(DOUBLE.items()):
        for b in range(0x80, 0x100):
            single = decode(bytes([b]), codec)
            pairs = [(t, decode(bytes([b, t]), codec)) for t in SAMPLE_TRAILS]
            pairs = [(t, s) for t, s in pairs if s is not None and len(s) == 1]
            if single is None and pairs:
                rows.append("lead,%d,%02X," % (cs, b))
                for t, s in pairs:
                    rows.append("char,%d,%02X%02X,%s" % (cs, b, t, s.encode("utf-8").hex().upper()))
            elif single is not None and len(single) == 1:
                rows.append("char,%d,%02X,%s" % (cs, b, single.encode("utf-8").hex().upper()))
    with open(out, "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
