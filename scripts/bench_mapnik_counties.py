#!/usr/bin/python3
"""Times Mapnik (Debian's python3-mapnik, run as an oracle) drawing the 3,230 counties,
filled and outlined, into a 1024 x 768 image of the same view as bench/bench_drawing.cpp.
The counties are first converted to a shapefile with ogr2ogr (gdal-bin).

    scripts/bench_mapnik_counties.py [fixtures folder]

Prints the median of 20 renders for antialiased fills (Mapnik's only mode) and writes the
picture to /tmp/mapnik_counties.png."""
import os
import subprocess
import sys
import tempfile
import time

import mapnik

fixtures = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'shared', 'fixtures')
tmp = tempfile.mkdtemp()
shp = os.path.join(tmp, 'counties.shp')
subprocess.run(['ogr2ogr', '-f', 'ESRI Shapefile', shp, os.path.join(fixtures, 'us', 'counties.tab')], check=True)

m = mapnik.Map(1024, 768, '+proj=longlat +datum=WGS84 +no_defs')
m.background = mapnik.Color('white')
style = mapnik.Style()
rule = mapnik.Rule()
fill = mapnik.PolygonSymbolizer()
fill.fill = mapnik.Color('#A8C8E8')
rule.symbols.append(fill)
line = mapnik.LineSymbolizer()
line.stroke = mapnik.Color('#303030')
line.stroke_width = 1.0
rule.symbols.append(line)
style.rules.append(rule)
m.append_style('counties', style)
layer = mapnik.Layer('counties', '+proj=longlat +datum=WGS84 +no_defs')
layer.datasource = mapnik.Shapefile(file=shp)
layer.styles.append('counties')
m.layers.append(layer)
m.zoom_to_box(mapnik.Box2d(-125, 24, -66, 50))

image = mapnik.Image(1024, 768)
mapnik.render(m, image)  # warm up: opens the shapefile and its index
times = []
for _ in range(20):
    t = time.perf_counter()
    mapnik.render(m, image)
    times.append(time.perf_counter() - t)
times.sort()
image.save('/tmp/mapnik_counties.png', 'png')
print(f'mapnik {mapnik.mapnik_version()}: median {1000 * times[len(times) // 2]:.1f} ms, '
      f'best {1000 * times[0]:.1f} ms per 1024x768 render of the counties')
