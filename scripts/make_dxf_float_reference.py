#!/usr/bin/python3
"""What ezdxf (Debian python3-ezdxf, the oracle) reads from the Float attributes of our DXF
export.

The launcher of a build tree (default build/asan) runs the statements of
core/tests/interchange/data/dxf/float_attributes.txt in a scratch folder: a table whose
Float columns hold numbers that need up to 17 significant digits, exported with its
attribute data. ezdxf reads the ATTRIB entities of fl.dxf; the script writes
core/tests/interchange/data/dxf/float_attributes.ezdxf.txt, one line per attribute:

  tag|the value as ezdxf read it, as Python's shortest round-trip text of the number
     (texts that are not numbers as they are)

The export test writes the same file again and compares its attributes' numbers with
these. No test runs ezdxf.
Usage: scripts/make_dxf_float_reference.py [BUILD-DIR]
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "core", "tests", "interchange", "data", "dxf")


def main():
    build = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan")
    launcher = os.path.join(build, "bin", "zodavozi")
    if not os.path.exists(launcher):
        print("no launcher in", build)
        return 1
    with open(os.path.join(DATA, "float_attributes.txt"), "rb") as f:
        statements = f.read()
    lines = []
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([launcher], input=statements, check=True, cwd=tmp)
        drawing = ezdxf.readfile(os.path.join(tmp, "fl.dxf"))
        for insert in drawing.modelspace().query("INSERT"):
            for attrib in insert.attribs:
                text = attrib.dxf.text
                try:
                    text = repr(float(text))
                except ValueError:
                    pass
                lines.append("%s|%s" % (attrib.dxf.tag, text))
    with open(os.path.join(DATA, "float_attributes.ezdxf.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(len(lines), "attributes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
