#!/usr/bin/env python3
"""Reference areas of geodesic buffers of points, for the Buffer tests.

For each centre and width, PROJ's geod solves the direct geodesic problem on the sphere
the system measures spherical distances on (radius 6370997 m) for 7200 azimuths: the
nodes of the geodesic circle of that radius. Its area is then integrated along the ring
(the area between the ring and the equator, sum of dlon * (sin lat1 + sin lat2) / 2, with
the ring's longitudes unwrapped): a ring that sweeps a whole turn of longitude goes round
a pole, whose cap is the hemisphere less that area; a ring that does not encloses the cap
or, seen from its other side, the small circle round the antipode that the cap leaves.
Each area is checked against the cap's own formula 2 pi R^2 (1 - cos(width / R)). A width
of half the circumference or more is the whole sphere.

Writes core/tests/objects/data/geodesic_buffer_areas.csv: lon, lat, width_km, area_km2.
Run from the repository root: python3 scripts/make_buffer_area_reference.py
"""
import math
import subprocess

R = 6370997.0
N = 7200
CASES = [
    # (lon, lat, width in km)
    (10, 0, 1000), (10, 0, 5000), (10, 0, 10000), (10, 0, 15000), (10, 0, 19000),
    (10, 0, 20015), (10, 0, 20016), (10, 0, 25000), (10, 0, 1e300),
    (-120, 45, 3000), (-120, 45, 6000), (-120, 45, 12000), (-120, 45, 16000),
    (150, -70, 2500), (150, -70, 9000), (0, 89, 500), (170, 20, 4000),
]


def circle(lon, lat, metres):
    lines = "".join(f"{lat} {lon} {360.0 * k / N} {metres}\n" for k in range(N))
    out = subprocess.run(["geod", f"+a={R}", f"+b={R}", "-f", "%.12f"], input=lines,
                         capture_output=True, text=True, check=True).stdout
    points = []
    for line in out.splitlines():
        f = line.split()
        points.append((float(f[1]), float(f[0])))  # lon, lat
    return points


def area(points, north):
    # Longitudes unwrapped along the ring, closed on its first node.
    ring = points + [points[0]]
    lons = [ring[0][0]]
    for lon, _ in ring[1:]:
        d = lon - lons[-1]
        while d > 180:
            d -= 360
        while d < -180:
            d += 360
        lons.append(lons[-1] + d)
    band = 0.0  # signed area between the ring and the equator, over R^2
    for i in range(len(ring) - 1):
        dl = math.radians(lons[i + 1] - lons[i])
        band += dl * (math.sin(math.radians(ring[i][1])) + math.sin(math.radians(ring[i + 1][1]))) / 2
    sweep = lons[-1] - lons[0]
    if abs(sweep) < 180:
        # Nodes by growing azimuth run clockwise round the centre: a positive band is the
        # cap itself; a negative one is the small circle round the antipode, seen from the
        # other side, and the cap is the sphere less it.
        return band * R * R if band > 0 else (4 * math.pi + band) * R * R
    # Round a pole: the cap beyond the ring is that pole's hemisphere less the band between
    # the ring and the equator (counted in the direction the longitudes sweep).
    band *= math.copysign(1, sweep)
    return (2 * math.pi - band if north else 2 * math.pi + band) * R * R


def main():
    rows = ["lon,lat,width_km,area_km2"]
    for lon, lat, km in CASES:
        metres = km * 1000.0
        if metres >= math.pi * R:
            a = 4 * math.pi * R * R
        else:
            delta = metres / R
            a = area(circle(lon, lat, metres), delta > math.pi / 2 - math.radians(lat))
            cap = 2 * math.pi * R * R * (1 - math.cos(delta))
            assert abs(a - cap) < 1e-4 * cap, (lon, lat, km, a, cap)
        rows.append(f"{lon},{lat},{km:g},{a / 1e6:.3f}")
    with open("core/tests/objects/data/geodesic_buffer_areas.csv", "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
