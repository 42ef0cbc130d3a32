#!/usr/bin/env python3
"""A grid GeoTIFF cut short after its header, as a download that stopped leaves it:
core/tests/rasters/data/bad/cut_grid.tif. GDAL (Debian python3-gdal) writes a 60 x 40
Float32 grid, uncompressed in strips of 4 rows, and the file keeps its first 6000 bytes:
the header and the first strips, the later strips missing.

  /usr/bin/python3 scripts/make_cut_grid_fixture.py     # from the source tree
"""
import os
import tempfile

import numpy as np
from osgeo import gdal, osr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "core", "tests", "rasters", "data", "bad", "cut_grid.tif")

with tempfile.TemporaryDirectory() as tmp:
    whole = os.path.join(tmp, "whole.tif")
    ds = gdal.GetDriverByName("GTiff").Create(whole, 60, 40, 1, gdal.GDT_Float32, ["BLOCKYSIZE=4"])
    ds.SetGeoTransform((500000, 30, 0, 4200000, 0, -30))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(32633)
    ds.SetProjection(srs.ExportToWkt())
    y, x = np.mgrid[0:40, 0:60]
    ds.GetRasterBand(1).WriteArray((100 + 3 * x + 2 * y).astype(np.float32))
    ds = None
    with open(whole, "rb") as f:
        data = f.read()
with open(OUT, "wb") as f:
    f.write(data[:6000])
