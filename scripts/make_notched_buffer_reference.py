#!/usr/bin/python3
# The reference area of a 50 km buffer of a latitude/longitude rectangle near the Danube
# (22.4..28.6 E, 41.2..43.78 N), made by OGR on the system's sphere: the rectangle's edges
# densified, carried into an azimuthal equidistant plane about its centre, buffered there
# and measured in a Lambert equal-area plane. The objects tests compare the buffers of the
# same rectangle with a hair-thin notch against it. Needs python3-gdal (Debian's python).
from osgeo import ogr, osr

SPHERE = "+R=6370997"


def srs(text):
    s = osr.SpatialReference()
    s.ImportFromProj4(text)
    s.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return s


ll = srs("+proj=longlat %s +no_defs" % SPHERE)
plane = srs("+proj=aeqd +lat_0=42.49 +lon_0=25.5 %s" % SPHERE)
equal_area = srs("+proj=laea +lat_0=42.49 +lon_0=25.5 %s" % SPHERE)
g = ogr.CreateGeometryFromWkt("POLYGON((22.4 43.78, 28.6 43.78, 28.6 41.2, 22.4 41.2, 22.4 43.78))")
g.Segmentize(0.01)
g.AssignSpatialReference(ll)
g.TransformTo(plane)
b = g.Buffer(50000, 30)
b.TransformTo(equal_area)
print("%.0f sq km" % (b.GetArea() / 1e6))
