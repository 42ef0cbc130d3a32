// The extent of an object converted into another coordinate system. A conversion that is
// not a scale and offset bends the object, so the converted corners of its bounding
// rectangle say little about where it lies: a cone's image of a longitude/latitude box
// wraps round its apex, and a state's Albers box unprojected by its corners misses the
// state itself. The extent is the bounds of the object's nodes, each converted; curves
// that are not stored as nodes (arcs, ellipses, rectangles, text) by points along their
// boxes' outlines. Nodes that have no position in the target system are left out.
//
// Zoom Entire over layers drawn in another system and the object functions that report
// bounds in the session's system (ObjectGeography, MBR) both measure this way.
#include "coordsys/object_extent.h"

#include <algorithm>
#include <cmath>

#include "objects/object_record.h"

namespace cv {

namespace {

// Points along each side of a box whose curve is not stored as nodes: enough that the
// converted outline bounds the converted curve to well under a pixel of a window that
// fits it.
constexpr int kOutlineSteps = 16;

// The grid of internal coordinates ends here: conversions hold every coordinate beyond.
constexpr double kGridEdge = 1e9;

void AddBoxOutline(const IntRect &r, std::vector<IntPoint> *nodes) {
  const double w = static_cast<double>(r.x2) - r.x1, h = static_cast<double>(r.y2) - r.y1;
  for (int i = 0; i < kOutlineSteps; ++i) {
    const double t = static_cast<double>(i) / kOutlineSteps;
    const auto x = static_cast<std::int32_t>(std::lround(r.x1 + w * t));
    const auto y = static_cast<std::int32_t>(std::lround(r.y1 + h * t));
    const auto xr = static_cast<std::int32_t>(std::lround(r.x2 - w * t));
    const auto yr = static_cast<std::int32_t>(std::lround(r.y2 - h * t));
    nodes->push_back({x, r.y1});
    nodes->push_back({r.x2, y});
    nodes->push_back({xr, r.y2});
    nodes->push_back({r.x1, yr});
  }
}

std::uint16_t AppendNode(const IntPoint *p, void *context) {
  static_cast<std::vector<IntPoint> *>(context)->push_back(*p);
  return 1;
}

void CollectObjectNodes(const ObjectRecord *o, std::vector<IntPoint> *nodes) {
  switch (o->type) {
    case kObjPoint:
    case kObjLine:
    case kObjPolyline:
    case kObjRegion:
    case kObjMultipoint:
      ForEachObjectNode(o, AppendNode, nodes);
      return;
    case kObjCollection: {
      const ObjectRecord *parts[3] = {o->u.collection.regionPart, o->u.collection.polylinePart,
                                      o->u.collection.multipointPart};
      for (const ObjectRecord *part : parts)
        if (part) CollectObjectNodes(part, nodes);
      return;
    }
    default:
      AddBoxOutline(o->mbr, nodes);
      return;
  }
}

// The collected nodes converted and added to box.
bool ExtendByNodes(const CoordSys *from, const CoordSys *to, int withAffine, DblRect *box,
                   ConvertedExtentScratch *scratch, bool placesOnly = false) {
  std::vector<IntPoint> &nodes = scratch->nodes;
  std::vector<DblPoint> &converted = scratch->points;
  if (nodes.empty()) return false;
  const int n = static_cast<int>(nodes.size());
  converted.resize(nodes.size());
  DatumBlock datum{};
  IntPointsToGeographic(nodes.data(), converted.data(), from, n, &datum);
  if (withAffine)
    GeographicToCoordsDatum(converted.data(), converted.data(), to, n, &datum);
  else
    GeographicToPreAffine(converted.data(), converted.data(), to, n, &datum);
  bool found = false;
  for (const DblPoint &p : converted) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    // A node the target cannot hold (a pole of a Mercator, at its stand-in for infinity).
    if (placesOnly && (std::fabs(p.x) >= 1e9 || std::fabs(p.y) >= 1e9)) continue;
    ExtendDblRect(box, &p);
    found = true;
  }
  return found;
}

// The poles a rectangle of `from` holds inside it where `from` draws a pole as one point
// (a polar or conic projection, a transverse Mercator): every meridian meets there, so the
// rectangle's converted region reaches the pole, which its converted outline does not
// show; in a longitude/latitude system it also spans every longitude.
void ExtendByPolesInside(const IntRect &r, const CoordSys *from, const CoordSys *to, int withAffine, DblRect *box) {
  if (from->projectionType == kProjNonEarth || to->projectionType == kProjNonEarth || (from->flags & kCsDisplay) ||
      (to->flags & kCsDisplay))
    return;
  for (const double latitude : {90.0, -90.0}) {
    const DblPoint pole[2] = {{from->originLongitude, latitude}, {from->originLongitude + 90, latitude}};
    IntPoint image[2];
    GeographicToIntPoints(pole, image, from, 2, &from->params.datum);
    // Within a millionth of the rectangle's size (the projections' own clamps leave a
    // pole a fraction of a metre from its centre).
    const double apart = std::max({1.0, 1e-6 * (static_cast<double>(r.x2) - r.x1), 1e-6 * (static_cast<double>(r.y2) - r.y1)});
    if (std::fabs(static_cast<double>(image[0].x) - image[1].x) > apart ||
        std::fabs(static_cast<double>(image[0].y) - image[1].y) > apart)
      continue;  // the pole is a line here: the outline meets it where the rectangle does
    if (image[0].x <= r.x1 || image[0].x >= r.x2 || image[0].y <= r.y1 || image[0].y >= r.y2) continue;
    if (to->projectionType == kProjLongLat && !(to->params.affineFlags & 1)) {
      const DblPoint west{-180, latitude}, east{180, latitude};
      ExtendDblRect(box, &west);
      ExtendDblRect(box, &east);
      continue;
    }
    DblPoint converted = pole[0];
    if (withAffine)
      GeographicToCoordsDatum(&converted, &converted, to, 1, &from->params.datum);
    else
      GeographicToPreAffine(&converted, &converted, to, 1, &from->params.datum);
    // A pole the target cannot hold (a Mercator's, at its stand-in for infinity) is left out.
    if (std::isfinite(converted.x) && std::isfinite(converted.y) && std::fabs(converted.x) < 1e9 &&
        std::fabs(converted.y) < 1e9)
      ExtendDblRect(box, &converted);
  }
}

}  // namespace

bool ExtendConvertedObjectExtent(const ObjectRecord *object, const CoordSys *from, const CoordSys *to,
                                 int withAffine, DblRect *box, ConvertedExtentScratch *scratch) {
  if (!object || !from || !to || !box || !scratch) return false;
  scratch->nodes.clear();
  CollectObjectNodes(object, &scratch->nodes);
  return ExtendByNodes(from, to, withAffine, box, scratch, true);
}

bool ConvertedRectExtent(const IntRect *rect, const CoordSys *from, const CoordSys *to, DblRect *out) {
  if (!rect || !from || !to || !out) return false;
  ConvertedExtentScratch scratch;
  AddBoxOutline(*rect, &scratch.nodes);
  DblRect box{};
  SetEmptyDblRect(&box);
  if (!ExtendByNodes(from, to, 1, &box, &scratch)) return false;
  ExtendByPolesInside(*rect, from, to, 1, &box);
  *out = box;
  return true;
}

// The nodes of an object as longitudes and latitudes of `from`'s datum, in lists that keep
// their room from one object to the next (these checks are asked for every object of a copy).
static ConvertedExtentScratch &ObjectNodesInGeographic(const ObjectRecord *object, const CoordSys *from,
                                                       DatumBlock *datum) {
  static thread_local ConvertedExtentScratch scratch;
  scratch.nodes.clear();
  CollectObjectNodes(object, &scratch.nodes);
  scratch.points.resize(scratch.nodes.size());
  IntPointsToGeographic(scratch.nodes.data(), scratch.points.data(), from, static_cast<int>(scratch.nodes.size()),
                        datum);
  return scratch;
}

bool ObjectHasPositionIn(const ObjectRecord *object, const CoordSys *from, const CoordSys *to) {
  if (!object || !from || !to || to->projectionType != kProjTransverseMercator) return true;
  DatumBlock datum{};
  ConvertedExtentScratch &scratch = ObjectNodesInGeographic(object, from, &datum);
  const int n = static_cast<int>(scratch.points.size());
  GeographicToCoordsDatum(scratch.points.data(), scratch.points.data(), to, n, &datum);
  for (const DblPoint &p : scratch.points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

bool ObjectWithinProjectionRange(const ObjectRecord *object, const CoordSys *from, const CoordSys *to) {
  if (!object || !from || !to) return true;
  const int type = to->projectionType;
  if (type != kProjLambertAzimuthal && type != kProjLambertAzimuthal29 && type != kProjAzimuthalEquidistant &&
      type != kProjAzimuthalEquidistant28)
    return true;
  const double degree = 3.14159265358979323846 / 180;
  const double range = std::clamp(to->params.proj[2], 1.0, 180.0) * degree;
  if (range >= 180 * degree) return true;
  DatumBlock datum{};
  ConvertedExtentScratch &scratch = ObjectNodesInGeographic(object, from, &datum);
  const int n = static_cast<int>(scratch.points.size());
  ShiftDatumToCoordSys(scratch.points.data(), scratch.points.data(), to, n, &datum);
  const double lon0 = to->params.proj[0] * degree, lat0 = std::clamp(to->params.proj[1], -90.0, 90.0) * degree;
  const double sinLat0 = std::sin(lat0), cosLat0 = std::cos(lat0);
  // A hair beyond the circle is still on it: the range's own places stay.
  const double limit = std::cos(range) - 1e-12;
  for (const DblPoint &p : scratch.points) {
    const double lon = p.x * degree, lat = p.y * degree;
    const double cosDistance = sinLat0 * std::sin(lat) + cosLat0 * std::cos(lat) * std::cos(lon - lon0);
    if (cosDistance < limit) return false;
  }
  return true;
}

bool ObjectLiesOnTheEarth(const ObjectRecord *object, const CoordSys *from, const CoordSys *to) {
  // Only a Long/Lat system holds latitudes beyond the poles (read as geographic they are
  // held on the pole, which is where the projection would lay them).
  if (!object || !from || !to || from->projectionType != kProjLongLat || to->projectionType == kProjNonEarth ||
      to->projectionType == kProjLongLat)
    return true;
  static thread_local ConvertedExtentScratch scratch;
  scratch.nodes.clear();
  CollectObjectNodes(object, &scratch.nodes);
  scratch.points.resize(scratch.nodes.size());
  IntPointsToCoords(scratch.nodes.data(), scratch.points.data(), from, static_cast<int>(scratch.nodes.size()));
  // A hair beyond a pole is still on it.
  for (const DblPoint &p : scratch.points)
    if (!std::isfinite(p.y) || std::fabs(p.y) > 90 + 1e-9) return false;
  return true;
}

bool ObjectStorableIn(const ObjectRecord *object, const CoordSys *from, const CoordSys *to) {
  return ObjectLiesOnTheEarth(object, from, to) && ObjectHasPositionIn(object, from, to) &&
         ObjectWithinProjectionRange(object, from, to);
}

bool ObjectReachesGridEdge(const ObjectRecord *object) {
  if (!object || object->type == kObjNone) return false;
  const IntRect &r = object->mbr;
  return r.x1 <= -kGridEdge || r.y1 <= -kGridEdge || r.x2 >= kGridEdge || r.y2 >= kGridEdge;
}

bool GridPointsHeld(const DblPoint *points, int n) {
  constexpr double kHeld = kObjectGridLimit + 0.5;
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(points[i].x) <= kHeld && std::fabs(points[i].y) <= kHeld)) return false;
  return true;
}

bool IsMovedRectOutOfRange(const IntRect *rect, std::int32_t dx, std::int32_t dy) {
  const auto beyond = [](std::int64_t v) { return v < -kObjectGridLimit || v > kObjectGridLimit; };
  return beyond(static_cast<std::int64_t>(rect->x1) + dx) || beyond(static_cast<std::int64_t>(rect->y1) + dy) ||
         beyond(static_cast<std::int64_t>(rect->x2) + dx) || beyond(static_cast<std::int64_t>(rect->y2) + dy);
}

bool ObjectFitsSecondGrid(const ObjectRecord *object, const CoordTransform *t) {
  if (!object || !t || object->type == kObjNone) return true;
  static thread_local ConvertedExtentScratch scratch;
  scratch.nodes.clear();
  CollectObjectNodes(object, &scratch.nodes);
  // An arc's ellipse is converted with it: its box may reach further than the arc.
  if (object->type == kObjArc) AddBoxOutline(object->u.arc.ellipseRect, &scratch.nodes);
  const int n = static_cast<int>(scratch.nodes.size());
  if (n == 0) return true;
  scratch.points.resize(scratch.nodes.size());
  t->pointsForward(scratch.nodes.data(), nullptr, nullptr, scratch.points.data(), t, n);
  return GridPointsHeld(scratch.points.data(), n);
}

bool ConvertedObjectExtent(const ObjectRecord *object, const CoordSys *from, const CoordSys *to,
                           DblRect *out) {
  ConvertedExtentScratch scratch;
  DblRect box{};
  SetEmptyDblRect(&box);
  if (!ExtendConvertedObjectExtent(object, from, to, 1, &box, &scratch)) return false;
  *out = box;
  return true;
}

}  // namespace cv
