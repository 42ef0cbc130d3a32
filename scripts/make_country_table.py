#!/usr/bin/env python3
"""Writes platform/webservice/ws_country_table.h, the ISO 3166-1 countries (short name,
alpha-2 and alpha-3 codes) the geocoding client answers for a server that serves every
country, from the iso-codes package's list (Debian: /usr/share/iso-codes/json/iso_3166-1.json).

Usage: make_country_table.py [ISO_3166_1_JSON]"""
import json
import os
import sys

source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/iso-codes/json/iso_3166-1.json"
here = os.path.dirname(os.path.abspath(__file__))
target = os.path.join(here, "..", "platform", "webservice", "ws_country_table.h")

with open(source, encoding="utf-8") as f:
    countries = json.load(f)["3166-1"]
rows = sorted(((c.get("common_name") or c["name"], c["alpha_2"], c["alpha_3"]) for c in countries),
              key=lambda r: r[2])


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


with open(target, "w", encoding="utf-8") as out:
    out.write("// ISO 3166-1 countries by alpha-3 code: short name (UTF-8), alpha-2, alpha-3.\n")
    out.write("// Written by scripts/make_country_table.py from the iso-codes list; do not edit.\n")
    out.write("#pragma once\n\nnamespace cvws {\n\n")
    out.write("struct CountryRow {\n  const char *name;\n  const char *alpha2;\n  const char *alpha3;\n};\n\n")
    out.write("inline constexpr CountryRow kCountryTable[] = {\n")
    for name, a2, a3 in rows:
        out.write("    {%s, %s, %s},\n" % (quoted(name), quoted(a2), quoted(a3)))
    out.write("};\n\n}  // namespace cvws\n")
