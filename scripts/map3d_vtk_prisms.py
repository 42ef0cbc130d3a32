#!/usr/bin/python3
"""Draws the regions of a MapInfo table (read by GDAL/OGR) extruded by a column with VTK's own
extrusion filter, off screen, as the 3D windows' oracle and their benchmark's yardstick.

usage: map3d_vtk_prisms.py TABLE COLUMN SCALE WIDTH HEIGHT CAMERA OUT.png [REPEAT]
  CAMERA: px,py,pz,fx,fy,fz,ux,uy,uz (position, focal point, view up)
  Writes the picture (white prisms, black background) and prints two times in seconds, the
  best of REPEAT runs (default 1): the scene made from the table and drawn with its pixels
  read, and one drawing again after the camera turned by a degree, pixels read.
Runs on the X display of DISPLAY (scripts/servers/xvfb.sh).
"""
import sys
import time

from osgeo import ogr
import vtk


def rings_of(geometry):
    kind = geometry.GetGeometryType()
    flat = ogr.GT_Flatten(kind)
    if flat == ogr.wkbPolygon:
        yield geometry.GetGeometryRef(0)
    elif flat in (ogr.wkbMultiPolygon, ogr.wkbGeometryCollection):
        for i in range(geometry.GetGeometryCount()):
            yield from rings_of(geometry.GetGeometryRef(i))


def build(renderer, table, column, scale):
    source = ogr.Open(table)
    layer = source.GetLayer(0)
    count = 0
    for feature in layer:
        geometry = feature.GetGeometryRef()
        value = feature.GetField(column)
        if geometry is None or value is None:
            continue
        points = vtk.vtkPoints()
        polys = vtk.vtkCellArray()
        for ring in rings_of(geometry):
            n = ring.GetPointCount()
            if n > 1 and ring.GetPoint_2D(0) == ring.GetPoint_2D(n - 1):
                n -= 1
            if n < 3:
                continue
            polygon = vtk.vtkPolygon()
            polygon.GetPointIds().SetNumberOfIds(n)
            for k in range(n):
                x, y = ring.GetPoint_2D(k)
                polygon.GetPointIds().SetId(k, points.InsertNextPoint(x, y, 0))
            polys.InsertNextCell(polygon)
        if polys.GetNumberOfCells() == 0:
            continue
        data = vtk.vtkPolyData()
        data.SetPoints(points)
        data.SetPolys(polys)
        triangles = vtk.vtkTriangleFilter()
        triangles.SetInputData(data)
        extrusion = vtk.vtkLinearExtrusionFilter()
        extrusion.SetInputConnection(triangles.GetOutputPort())
        extrusion.SetExtrusionTypeToVectorExtrusion()
        extrusion.SetVector(0, 0, 1)
        extrusion.SetScaleFactor(float(value) * scale)
        extrusion.CappingOn()
        mapper = vtk.vtkPolyDataMapper()
        mapper.SetInputConnection(extrusion.GetOutputPort())
        mapper.ScalarVisibilityOff()
        actor = vtk.vtkActor()
        actor.SetMapper(mapper)
        actor.GetProperty().SetColor(1, 1, 1)
        renderer.AddActor(actor)
        count += 1
    return count


def draw(table, column, scale, width, height, camera, out):
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetMultiSamples(0)
    window.SetSize(width, height)
    renderer = vtk.vtkRenderer()
    renderer.SetBackground(0, 0, 0)
    window.AddRenderer(renderer)
    build(renderer, table, column, scale)
    c = renderer.GetActiveCamera()
    c.SetPosition(camera[0:3])
    c.SetFocalPoint(camera[3:6])
    c.SetViewUp(camera[6:9])
    renderer.ResetCameraClippingRange()
    window.Render()
    pixels = vtk.vtkUnsignedCharArray()
    window.GetRGBACharPixelData(0, 0, width - 1, height - 1, 0, pixels)
    made = time.perf_counter()
    turns = 10
    for _ in range(turns):
        c.Yaw(1)
        window.Render()
        window.GetRGBACharPixelData(0, 0, width - 1, height - 1, 0, pixels)
    redraw = (time.perf_counter() - made) / turns
    if out:
        grab = vtk.vtkWindowToImageFilter()
        grab.SetInput(window)
        grab.ReadFrontBufferOff()
        grab.Update()
        writer = vtk.vtkPNGWriter()
        writer.SetFileName(out)
        writer.SetInputConnection(grab.GetOutputPort())
        writer.Write()
    window.Finalize()
    return made, redraw


def main():
    table, column, scale, width, height, camera, out = sys.argv[1:8]
    repeat = int(sys.argv[8]) if len(sys.argv) > 8 else 1
    camera = [float(v) for v in camera.split(",")]
    best_made = best_redraw = None
    for i in range(repeat):
        start = time.perf_counter()
        made, redraw = draw(table, column, float(scale), int(width), int(height), camera, out if i == 0 else "")
        made -= start
        best_made = made if best_made is None else min(best_made, made)
        best_redraw = redraw if best_redraw is None else min(best_redraw, redraw)
    print("%.6f %.6f" % (best_made, best_redraw))


if __name__ == "__main__":
    main()
