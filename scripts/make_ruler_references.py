#!/usr/bin/env python3
"""Writes core/tests/map/data/ruler_geodesic.csv: great-circle lengths of a few segments
over the United States, computed by PROJ's geod on the sphere the distance units use
(radius 6370997 m), for the ruler tests. Run from the repository root; needs geod."""
import subprocess

SEGMENTS = [
    # lon1, lat1, lon2, lat2
    (-100.0, 40.0, -90.0, 35.0),
    (-90.0, 35.0, -80.0, 42.0),
    (-120.0, 45.0, -75.0, 30.0),
    (-105.0, 30.0, -105.0, 48.0),
]


def geodesic_metres(lon1, lat1, lon2, lat2):
    line = f"{lat1} {lon1} {lat2} {lon2}\n"
    out = subprocess.run(["geod", "+a=6370997", "+es=0", "-I", "+units=m"], input=line,
                         capture_output=True, text=True, check=True).stdout.split()
    return float(out[2])


def main():
    rows = ["lon1,lat1,lon2,lat2,metres"]
    for seg in SEGMENTS:
        rows.append(",".join(str(v) for v in seg) + f",{geodesic_metres(*seg):.3f}")
    with open("core/tests/map/data/ruler_geodesic.csv", "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
