#!/usr/bin/env python3
# Reads a compound file with olefile (Debian python3-olefile) and prints what a reader of
# another firm sees: the root's class id, then each stream's path and bytes in hex, one a line.
import sys

import olefile

if not olefile.isOleFile(sys.argv[1]):
    print("not a compound file")
    sys.exit(1)
with olefile.OleFileIO(sys.argv[1]) as ole:
    print("clsid", ole.root.clsid)
    for path in sorted(ole.listdir(streams=True, storages=False)):
        name = "/".join(path)
        print("stream", name.encode("unicode_escape").decode(), ole.openstream(path).read().hex())
