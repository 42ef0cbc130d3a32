#!/usr/bin/env python3
"""Writes the text seeds of the fuzz corpora: expressions, statements, workspaces and
CoordSys clauses (one input a file, named seed-NNN). Called by make_fuzz_seeds.sh with
the fixtures folder and the corpus folder."""
import csv
import os
import sys

fixtures, corpus = sys.argv[1], sys.argv[2]


def write(target, texts, suffix=""):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    for i, text in enumerate(texts):
        # Each character stands for the byte of its code (texts are 8-bit, as the files are).
        data = text.encode("latin-1")
        with open(os.path.join(folder, "seed-%03d%s" % (i, suffix)), "wb") as f:
            f.write(data)


EXPRESSIONS = [
    "1 + 2 * 3", "(x * 3 + 7.5) / 2 > 100 And x Mod 7 <> 3 Or x - 1 = 0",
    "2 ^ 3 ^ 2", "-2 ^ 2", "7 \\ 2 Mod 3", "1 / 3", "0.1 + 0.2", "1e308 * 10",
    "\"a \"\"quoted\"\" text\"", "\"x\" & \"y\" & 3.5", "s + \" \" + Str$(i)",
    "i In (1, 2, 42)", "i Not In (1, 2)", "i > Any (1, 2)", "i <> All (1)",
    "i Between 1 And 50", "s Like \"Caf%\"", "s Like \"a!%\" Escape \"!\"",
    "Not l And (n = 7 Or f < 0)", "Abs(f) + Sgn(f) + Int(f) + Fix(f) + Round(f, 0.5)",
    "Sqr(2) * Exp(1) - Log(10) + Sin(1) * Cos(1) / Tan(1) + Atn(1) + Asin(0.5) + Acos(0.5)",
    "Minimum(1, 2) + Maximum(3, 4)", "Mid$(s, 2, 3) + Left$(s, 2) + Right$(s, 2)",
    "InStr(1, s, \"au\")", "Len(s) + Asc(s)", "Chr$(65) + String$(3, \"z\") + Space$(2)",
    "UCase$(s) + LCase$(s) + Proper$(s) + LTrim$(\"  a\") + RTrim$(\"a  \")",
    "Format$(1234.5678, \"#,###.00\")", "Format$(1, \"%n%n%n\")",
    "FormatNumber$(1234567.891)", "DeformatNumber$(\"1,234.5\")", "Val(\"12.5e1\")",
    "Str$(d) + Str$(CurDate())", "Year(d) + Month(d) + Day(d) + Weekday(d)",
    "StringToDate(\"2024-02-29\")", "StringToTime(\"12:34:56\")",
    "StringToDateTime(\"20240229123456789\")", "NumberToDate(20240229)",
    "FormatDate$(d)", "FormatTime$(StringToTime(\"12:00\"), \"hh:mm\")",
    "CurDateTime()", "Rnd(1)", "MidByte$(s, 1, 2)", "StringCompare(s, \"a\")",
    "StringCompareIntl(s, \"b\")", "d + 1 > d", "\"a\" = 1", "Abs(1, 2)", "(1 + 2",
    "1 In (Select a From t)", "i * 2147483647 * 2", "n * 32767", "-(-9223372036854775807)",
    "\"\xe9t\xe9\" + \"\"", "((((((((((1))))))))))", "Abs(Abs(Abs(Abs(-1))))",
]

STATEMENTS = [
    "Print 1 + 2",
    "Dim n As Integer\nn = 7\nPrint n * 3",
    "Dim s As String * 5\ns = \"abcdefgh\"\nPrint \"[\" + s + \"]\"",
    "Dim a(3) As Float\na(2) = 1.5\nReDim a(10)\nPrint a(2)\nUndim a",
    "Dim d As Date\nd = \"1999-12-31\"\nPrint d + 1",
    "Note \"hello\"",
    "? 1 + 2",
    "Print \"unterminated",
    "Set Distance Units \"km\"\nSet Area Units \"sq mi\"\nSet Paper Units \"cm\"",
    "Set CoordSys Earth Projection 1, 104",
    "Set CoordSys Earth Projection 9, 74, \"m\", -96, 23, 29.5, 45.5, 0, 0",
    "Set Format Date \"Local\"\nSet Format Number \"9,999.9\"",
    "Set Date Window 50\nPrint StringToDate(\"1/2/03\")",
    "Set Buffer Version 950",
    "Set Combine Version 950",
    "Set Event Processing Off",
    "Set Drag Threshold 1.5",
    "Run Command \"Print 5\"",
    "Dim cmd As String\ncmd = \"Print 6\"\nRun Command cmd",
    "Error 1234",
    "Randomize\nPrint Rnd(1) < 1",
    "Beep",
    "Define A 1\nPrint A",
    "Include \"missing.def\"",
    "Run Application \"missing.wor\"",
    "Event Pass",
    "Stop",
    "Continue",
    "frobnicate now",
    "Print 1 +",
]

WORKSPACES = [
    "!Workspace\r\n!Version 950\r\n!Charset WindowsLatin1\r\n"
    "Dim n As Integer, total As Float\r\nDim label As String\r\nn = 7\r\n"
    "total = n * 2.5\r\nlabel = \"Caf\xe9\" + \" au lait\"\r\nPrint n\r\nPrint total\r\n"
    "Print label\r\n",
    "!Workspace\n!Version 950\n!Charset WindowsJapanese\nPrint \"\x93\xfa\x96\x7b\"\n",
    "!Workspace\n!Version 300\nSet CoordSys Earth Projection 1, 104\nPrint 1\n",
    "!Workspace\n!Version 1200\nPrint 1\n",
    "!Workspace\n!Version 950\n!Charset Nonsense\nPrint 1\n",
    "!Workspace\n!Version 950\nPrint 1 +\nPrint 2\n",
    "!Workspace\n!Version 950\nInclude \"input.wor\"\n",
]

# CoordSys clauses: those of the interchange fixtures, then one per projection case of
# the reference table (on its ellipsoid with no datum shift, in metres, as many values as
# the type takes).
PARAMETER_COUNTS = {}
for t in (2, 26):
    PARAMETER_COUNTS[t] = 2
for t in (3, 6, 7, 9, 19, 32):
    PARAMETER_COUNTS[t] = 6
for t in (4, 5, 28, 29):
    PARAMETER_COUNTS[t] = 3
for t in (8, 20, 21, 22, 23, 24, 31):
    PARAMETER_COUNTS[t] = 5
for t in range(10, 18):
    PARAMETER_COUNTS[t] = 1
for t in (18, 25, 27, 30):
    PARAMETER_COUNTS[t] = 4

clauses = []
for folder, name in (("interchange", "states.cvf"), ("interchange", "places.cvf")):
    with open(os.path.join(fixtures, folder, name), "rb") as f:
        for line in f.read().decode("cp1252").splitlines():
            if line.startswith("CoordSys ") and line not in clauses:
                clauses.append(line)
here = os.path.dirname(os.path.abspath(__file__))
seen = set()
with open(os.path.join(here, "..", "core", "tests", "coordsys", "data", "projections.csv")) as f:
    for row in csv.DictReader(f):
        if row["case"] in seen:
            continue
        seen.add(row["case"])
        t = int(row["type"])
        values = [row["p%d" % i] for i in range(PARAMETER_COUNTS.get(t, 0))]
        clause = "CoordSys Earth Projection %d, 999, %s, 0, 0, 0, \"m\"%s" % (
            t, row["ellipsoid"], "".join(", " + v for v in values))
        if clause not in clauses:
            clauses.append(clause)
clauses += [
    "CoordSys Earth Projection 1, 999, 12, -87, -98, -121",
    "CoordSys Earth Projection 1, 9999, 3, 1, 2, 3, 0.1, 0.2, 0.3, 1.5, 7",
    "CoordSys Earth Projection 1, 104 Affine Units \"m\", 1, 0, 0, 0, 1, 0",
    "CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0 Bounds (0, 0) (1000000, 1000000)",
    "CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)",
    "CoordSys Layout Units \"in\"",
    "CoordSys Earth Projection 1, 104 SupportMZ",
]

write("expression", EXPRESSIONS)
write("statement", STATEMENTS)
write("workspace", WORKSPACES, ".wor")
write("coordsys_clause", clauses)
