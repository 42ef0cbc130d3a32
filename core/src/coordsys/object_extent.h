// The extent of an object converted from its coordinate system into another: the bounds
// of its converted nodes (boxes by their outlines), not the converted corners of its
// bounding rectangle, which a projection bends away from the object.
#pragma once

#include <vector>

#include "coordsys/coordsys.h"
#include "rect.h"

namespace cv {

struct ObjectRecord;

// Working storage for many objects in a row (the nodes and their conversions).
struct ConvertedExtentScratch {
  std::vector<IntPoint> nodes;
  std::vector<DblPoint> points;
};

// Extends box by the object's nodes converted from `from` into the coordinates of `to`
// (withAffine 0: before its affine part, as a map window's coordinates are). False when
// no node has a position in `to` (box untouched); a node at the stand-in for infinity
// (a pole of a Mercator) has none.
bool ExtendConvertedObjectExtent(const ObjectRecord *object, const CoordSys *from, const CoordSys *to,
                                 int withAffine, DblRect *box, ConvertedExtentScratch *scratch);
// The extent of a rectangle of `from` (an ellipse's or a box's) in the coordinates of
// `to` (affine part included): the bounds of points along its converted outline, and of
// a pole the rectangle holds where `from` draws the pole as a point.
bool ConvertedRectExtent(const IntRect *rect, const CoordSys *from, const CoordSys *to, DblRect *out);
// The extent of one object in the coordinates of `to` (affine part included); false when
// no node has a position there.
bool ConvertedObjectExtent(const ObjectRecord *object, const CoordSys *from, const CoordSys *to,
                           DblRect *out);

// Whether every node of the object has a position in `to` (the transverse Mercator of
// type 8 has none beyond the reach of its central meridian; every other system has one
// for every place, and answers true at once). An object converted into a system where
// it has none would be stored with the failed nodes at the corner of the grid, where
// they meet every other such node: the geographic tests take such an object as having
// no position.
bool ObjectHasPositionIn(const ObjectRecord *object, const CoordSys *from, const CoordSys *to);

// Whether every node of the object lies within the range of an azimuthal system `to` (the
// Lambert azimuthal equal-area and the azimuthal equidistant, whose last parameter is the
// range in degrees about their origin): beyond it the projection lays a place on the
// range's circle, somewhere it is not. True at once for every other system. Drawing may
// show such a place on the circle; storing it there would move it for good.
bool ObjectWithinProjectionRange(const ObjectRecord *object, const CoordSys *from, const CoordSys *to);

// Whether every node of the object lies between the poles when `to` is a projection (a
// latitude beyond 90 degrees is no place on the Earth, and a projection lays it on the
// pole); true at once for a Long/Lat or NonEarth `to` (whose bounds hold their grid) and
// for a NonEarth `from`.
bool ObjectLiesOnTheEarth(const ObjectRecord *object, const CoordSys *from, const CoordSys *to);

// Whether the object may be stored in `to`: it lies on the Earth and has a position there,
// within the range.
bool ObjectStorableIn(const ObjectRecord *object, const CoordSys *from, const CoordSys *to);

// Whether an object converted onto a grid reached its edge there, where the conversion
// holds every coordinate that lies beyond the bounds.
bool ObjectReachesGridEdge(const ObjectRecord *object);

// Whether the object, converted by `t` (its forward direction), lies within the second
// system's grid, that is within its bounds (half a grid step of room, so that a node on a
// bound stands on it). Beyond them a conversion would hold the nodes on the grid's edge
// and change the object's shape. Asked before the conversion, in doubles.
bool ObjectFitsSecondGrid(const ObjectRecord *object, const CoordTransform *t);
// The same for points already given in a system's grid, as doubles (where a window's
// pixels land in a table's grid before they are rounded and held on it).
bool GridPointsHeld(const DblPoint *points, int n);
// Whether the rectangle moved by (dx, dy) leaves the grid (any corner beyond plus or minus
// 1000000000), where a move would hold the object on the grid's edge.
bool IsMovedRectOutOfRange(const IntRect *rect, std::int32_t dx, std::int32_t dy);

}  // namespace cv
