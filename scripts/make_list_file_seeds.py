#!/usr/bin/env python3
"""Writes the seeds of the fuzz corpora of the user's list files: the server lists
(server_lists: a first byte choosing the list, then the file, for the geocoding and
routing lists a 4-byte length of the list before the password file) and the theme
template list (template_list: the whole file). Called by make_fuzz_seeds.sh with the
corpus folder."""
import os
import struct
import sys

corpus = sys.argv[1]


def write(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


wfs = (b"server\thttp://127.0.0.1:8080/wfs\tLocal WFS\tfeatures of the test server\t1\n"
       b"server\thttps://example.org/ows?SERVICE=WFS\tOWS\t\t0\n"
       b"# a comment line\nserver\t\tno address\tskipped\t0\n")
write("server_lists", "seed-wfs", b"\x00" + wfs)

geocode = (b"server\tLocal geocoder\thttp://127.0.0.1:8081/geocode\t1\tanna\t30\t-1\t60\t1\t1\n"
           b"server\tPublic\thttps://geocode.example.org/v1\t0\t\t-1\t-1\t-1\t0\t0\n")
passwords = b"http://127.0.0.1:8081/geocode\tanna\tsecret-1\n"
write("server_lists", "seed-geocode", b"\x01" + struct.pack("<I", len(geocode)) + geocode + passwords)
routing = (b"server\tRouting\thttp://127.0.0.1:8082/route\t1\tbo\t-1\t-1\t-1\t1\t1\n"
           b"server\tOther\thttp://route.example.org/\t1\tbo\t10\t20\t30\t0\t0\n")
write("server_lists", "seed-routing",
      b"\x02" + struct.pack("<I", len(routing)) + routing + b"http://127.0.0.1:8082/route\tbo\tpw\n")

wms = (b'<?xml version="1.0" encoding="UTF-8"?>\n<WmsServers>\n'
       b'  <Server name="Local &amp; test" address="http://127.0.0.1:8083/wms?" numbers="1 2 3 4 5" default="1"/>\n'
       b'  <Server name="" address="https://maps.example.org/wms" numbers="-1 -1 -1 -1 -1"/>\n'
       b'  <Server name="no address"/>\n</WmsServers>\n')
write("server_lists", "seed-wms", b"\x03" + wms)

names = ["Dot Density Default", "Region Ranges Default", "Line Ranges Default", "Point Ranges Default",
         "Graduated Symbols Default", "Pie Charts Default", "Bar Charts Default",
         "Region Individual Values Default", "Grid Rainbow Default", "Grid Grey Default"]
lines = "".join("%s\t%d\n" % (n, 1700000000 + 1000 * i) for i, n in enumerate(names))
write("template_list", "seed-defaults", lines.encode("latin-1"))
write("template_list", "seed-empty", b"")
write("template_list", "seed-odd-lines",
      b"Region Ranges Default\t4294967295\r\nno tab here\n../outside\t1\nMissing Template\t5\n"
      b"REGION RANGES DEFAULT\t7\nPie Charts Default\t-3\n")
