#!/usr/bin/python3
"""What ezdxf (Debian python3-ezdxf, the oracle) reads from the texts of our DXF export.

The launcher of a build tree (default build/asan) runs the statements of
core/tests/interchange/data/dxf/rotated_texts.txt in a scratch folder: two tables of texts
at several angles (one in longitude and latitude, one on a plane), with multipoints and
collections beside them, exported to rotated.dxf and rotated_plane.dxf. ezdxf reads the
TEXT entities of both files; the script writes
core/tests/interchange/data/dxf/rotated_texts.ezdxf.txt, one line per text:

  file|text|rotation in degrees

The export tests write the same files again and compare their texts' rotations with what
ezdxf read. No test runs ezdxf.
Usage: scripts/make_dxf_rotation_reference.py [BUILD-DIR]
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
    with open(os.path.join(DATA, "rotated_texts.txt"), "rb") as f:
        statements = f.read()
    lines = []
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([launcher], input=statements, check=True, cwd=tmp)
        for name in ("rotated.dxf", "rotated_plane.dxf"):
            drawing = ezdxf.readfile(os.path.join(tmp, name))
            for text in drawing.modelspace().query("TEXT"):
                lines.append("%s|%s|%.10g" % (name, text.dxf.text, text.dxf.rotation))
    with open(os.path.join(DATA, "rotated_texts.ezdxf.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(len(lines), "texts")
    return 0


if __name__ == "__main__":
    sys.exit(main())
