// Buffers on the sphere of a latitude/longitude system that the flat engines cannot make.
// The engines widen an object by a width in degrees taken at its centre, which holds for
// widths small beside the earth; a width that reaches a pole gave latitudes beyond 90, and
// one past half the circumference the same wrong area for every width.
//
// A point's buffer is its geodesic circle, made here for every width: the nodes are the
// points at the buffer's distance on azimuths a turn apart, a circle around a pole is
// closed along that pole, a circle holding both poles is the whole earth less the small
// circle around the antipode, and a width of half the circumference or more covers the
// whole earth. Any other object buffered by half the circumference or more covers the
// whole earth too; one whose flat buffer would pass a pole is its own area joined with
// the geodesic circles of its outline (nodes put in along long segments), folded into one
// turn of longitude centred on it. Rings round a pole sweep a whole turn of longitude and
// close along the pole; their areas are measured as such (object_measures.cpp).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "objects/geometry_conversion.h"
#include "objects/object_internal.h"
#include "objects/object_operations.h"
#include "platform/geometry/geometry_operations.h"
#include "foundation/units.h"

namespace cv {

using namespace geom;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// The point at angular distance `delta` from (lon0, lat0) on azimuth `az` (radians), in
// degrees; its longitude within half a turn of lon0.
s2_coord Destination(double lon0, double lat0, double az, double delta) {
  const double f0 = lat0 * kDeg;
  const double sf = std::sin(f0) * std::cos(delta) + std::cos(f0) * std::sin(delta) * std::cos(az);
  const double f = std::asin(std::max(-1.0, std::min(1.0, sf)));
  const double dl = std::atan2(std::sin(az) * std::sin(delta) * std::cos(f0), std::cos(delta) - std::sin(f0) * sf);
  return s2_coord(lon0 + dl / kDeg, f / kDeg);
}

// The circle's nodes from azimuth `start` round in `step`s, each longitude continuing
// from the one before (a circle around a pole sweeps a whole turn of longitude).
std::vector<s2_coord> CircleNodes(double lon0, double lat0, double delta, double start, double step, int n) {
  std::vector<s2_coord> nodes;
  for (int k = 0; k <= n; ++k) {
    s2_coord c = Destination(lon0, lat0, start + step * k, delta);
    if (!nodes.empty()) {
      const double prev = nodes.back().x;
      while (c.x - prev > 180) c.x -= 360;
      while (c.x - prev < -180) c.x += 360;
    }
    nodes.push_back(c);
  }
  return nodes;
}

s2_coord At(double x, double y) { return s2_coord(x, y); }

s2_ring Ring(const std::vector<s2_coord> &nodes) {
  s2_coordList list;
  for (const s2_coord &c : nodes) list.push_back(c);
  return s2_ring(list);
}

s2_ring RectangleRing(double x1, double y1, double x2, double y2) {
  return Ring({At(x1, y1), At(x2, y1), At(x2, y2), At(x1, y2), At(x1, y1)});
}

s2_polygon WholeEarth() { return s2_polygon(RectangleRing(-180, -90, 180, 90), {}); }

// The geodesic circle of angular radius delta (below half a turn) around a point.
s2_polygon GeodesicCircle(double lon0, double lat0, double delta, int n) {
  const double f0 = lat0 * kDeg;
  const bool north = delta > kPi / 2 - f0 + 1e-12;
  const bool south = delta > kPi / 2 + f0 + 1e-12;
  const double step = 2 * kPi / n;
  if (north && south) {
    // Both poles inside: everything but the small circle around the antipode.
    double lonA = lon0 + 180;
    if (lonA > 180) lonA -= 360;
    std::vector<s2_coord> hole = CircleNodes(lonA, -lat0, kPi - delta, 0, step, n);
    hole.back() = hole.front();
    return s2_polygon(RectangleRing(lonA - 180, -90, lonA + 180, 90), {Ring(hole)});
  }
  if (!north && !south) {
    std::vector<s2_coord> ring = CircleNodes(lon0, lat0, delta, 0, step, n);
    ring.back() = ring.front();
    return s2_polygon(Ring(ring), {});
  }
  // Around one pole: from the point farthest from it, the longitudes sweep a whole turn,
  // towards longitude 0 so that they stay inside the system's range; then along the pole.
  const double start = north ? kPi : 0;
  std::vector<s2_coord> ring = CircleNodes(lon0, lat0, delta, start, step, n);
  if ((ring.back().x - ring.front().x) * lon0 > 0) ring = CircleNodes(lon0, lat0, delta, start, -step, n);
  const double pole = north ? 90 : -90;
  const s2_coord first = ring.front();
  ring.push_back(At(ring.back().x, pole));
  ring.push_back(At(first.x, pole));
  ring.push_back(first);
  return s2_polygon(Ring(ring), {});
}

std::shared_ptr<const s2_geometry::Node> Shifted(const s2_geometry::Node *n, double dx) {
  auto out = std::make_shared<s2_geometry::Node>();
  out->type = n->type;
  for (s2_coord c : n->coords) {
    c.x += dx;
    out->coords.push_back(c);
  }
  for (const auto &part : n->parts) out->parts.push_back(Shifted(part.get(), dx));
  return out;
}

// The geometry folded into the turn of longitudes from `west`: what lies a turn or two
// beyond is moved back by those turns, so that no part of the earth is counted twice
// (circles round a pole sweep a whole turn from their own longitude).
GeomResult IntoOneTurn(const s2_geometry &g, double west) {
  std::vector<s2_geometry> pieces;
  for (int k = -2; k <= 2; ++k) {
    const double x1 = west + 360.0 * k;
    GeomResult part = GeomIntersection(g, s2_polygon(RectangleRing(x1, -90, x1 + 360, 90), {}));
    if (!part.ok()) return part;
    if (part.geometry.isEmpty() || !part.geometry.node()) continue;
    pieces.push_back(s2_geometry::fromNode(Shifted(part.geometry.node(), -360.0 * k)));
  }
  return GeomUnaryUnion(pieces);
}

ObjectHandle ToObject(const s2_geometry &g, const CoordSys *cs) {
  GeometryToObject out{nullptr, nullptr, cs, g};
  if (!ObjectFromS2Geometry(&out)) {
    FreeObject(&out.handle);
    return nullptr;
  }
  return out.handle;
}

// The angle between two points given in degrees, in radians.
double Angle(const s2_coord &a, const s2_coord &b) {
  const double s1 = std::sin((b.y - a.y) * kDeg / 2), s2 = std::sin((b.x - a.x) * kDeg / 2);
  const double h = s1 * s1 + std::cos(a.y * kDeg) * std::cos(b.y * kDeg) * s2 * s2;
  return 2 * std::asin(std::sqrt(std::min(1.0, h)));
}

// The nodes of every line and ring of a geometry, with nodes put in along each segment
// so that none is farther than `spacing` (radians) from the next: circles of the buffer's
// width around them leave no gap along the outline worth the name.
void CollectNodes(const s2_geometry::Node *n, double spacing, std::vector<s2_coord> *out) {
  for (std::size_t i = 0; i < n->coords.size(); ++i) {
    const s2_coord &b = n->coords[i];
    if (i > 0 && n->type != kS2MultiPoint) {
      const s2_coord &a = n->coords[i - 1];
      const int steps = static_cast<int>(std::min(1000.0, std::ceil(Angle(a, b) / spacing)));
      for (int k = 1; k < steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        out->push_back(s2_coord(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
      }
    }
    out->push_back(b);
  }
  for (const auto &part : n->parts) CollectNodes(part.get(), spacing, out);
}

}  // namespace

int SphericalBuffer(const ObjectRecord *object, double width, int units, int method, std::int32_t resolution,
                    const CoordSys *cs, ObjectHandle *out) {
  *out = nullptr;
  if (!object || !cs || cs->projectionType != kProjLongLat || method != kMeasureSpherical || !(width > 0))
    return 0;
  double metres = 0;
  ConvertUnits(&metres, kUnitMeter, width, units);
  if (!std::isfinite(metres)) metres = kPi * kEarthRadius;
  const double delta = metres / kEarthRadius;
  const int n = std::max(kBufferResolutionMin, std::min(kBufferResolutionMax, resolution));
  if (object->type == kObjPoint) {
    DblPoint p;
    const IntPoint c{object->u.point.x, object->u.point.y};
    IntPointsToCoords(&c, &p, cs, 1);
    *out = ToObject(delta >= kPi ? WholeEarth() : GeodesicCircle(p.x, p.y, delta, n), cs);
    return 1;
  }
  if (delta >= kPi) {
    *out = ToObject(WholeEarth(), cs);
    return 1;
  }
  // Whether the flat buffer would pass a pole: the object's latitudes widened by the
  // width in degrees.
  DblPoint corners[2];
  const IntPoint mbr[2] = {{object->mbr.x1, object->mbr.y1}, {object->mbr.x2, object->mbr.y2}};
  IntPointsToCoords(mbr, corners, cs, 2);
  const double degrees = delta / kDeg;
  if (std::max(corners[0].y, corners[1].y) + degrees < 90 && std::min(corners[0].y, corners[1].y) - degrees > -90)
    return 0;
  // The buffer is the object's own area with the geodesic circles of its outline's
  // nodes: the flat engines' widths in degrees hold nowhere near a pole.
  ObjectToGeometry in{object, cs, s2_geometry()};
  if (!ConvertS2Geometry(&in) || !in.geometry.node()) return 1;
  std::vector<s2_geometry> parts;
  if (in.geometry.nPolygons() > 0) {
    // An area the store's rounding made touch or cross itself joins as what it encloses.
    GeomResult areas = GeomRepairAreas(in.geometry.getAllPolygons());
    if (!areas.ok()) return 1;
    parts.push_back(areas.geometry.getAllPolygons());
  }
  std::vector<s2_coord> nodes;
  CollectNodes(in.geometry.node(), std::max(delta / 4, 1e-6), &nodes);
  for (const s2_coord &c : nodes) parts.push_back(GeodesicCircle(c.x, c.y, delta, n));
  GeomResult joined = GeomUnaryUnion(parts);
  if (!joined.ok()) return 1;
  // One turn of longitude centred on the object.
  GeomResult folded = IntoOneTurn(joined.geometry, (corners[0].x + corners[1].x) / 2 - 180);
  if (folded.ok()) *out = ToObject(folded.geometry, cs);
  return 1;
}

}  // namespace cv
