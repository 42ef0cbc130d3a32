// Buffers in a latitude/longitude system at widths up to and past half the earth's
// circumference: a point's buffer has the area of its geodesic circle (reference areas
// of circles PROJ's geod drew on the system's sphere, data/geodesic_buffer_areas.csv made
// by scripts/make_buffer_area_reference.py) through both buffer engines, no node lies
// beyond a pole, half the circumference or more covers the whole earth whatever the
// width, and lines and regions whose buffers pass a pole stay on the earth and cover
// the circles of their nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "shape_support.h"
#include "test_support.h"

namespace {

using namespace cv;
using objtest::Owned;

constexpr double kSphereKm2 = 510063991.548;  // 4 pi R^2 of the system's sphere

struct Reference {
  double lon, lat, km, area;
};

std::vector<Reference> LoadReference() {
  std::ifstream in(objtest::DataPath("geodesic_buffer_areas.csv"));
  std::vector<Reference> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Reference r{};
    char comma;
    fields >> r.lon >> comma >> r.lat >> comma >> r.km >> comma >> r.area;
    rows.push_back(r);
  }
  return rows;
}

Owned PointAt(const CoordSys &ll, double lon, double lat) {
  DblPoint g{lon, lat};
  IntPoint c;
  CoordsToIntPoints(&g, &c, &ll, 1);
  Owned point;
  ObjectRecord *p = nullptr;
  NewObject(&point.h, &p, kObjPoint, 0);
  SetPointObject(p, &c, nullptr);
  p->mbr = IntRect{c.x, c.y, c.x, c.y};
  return point;
}

objtest::Ring RingOf(const CoordSys &ll, const std::vector<DblPoint> &points) {
  objtest::Ring ring(points.size());
  CoordsToIntPoints(points.data(), ring.data(), &ll, static_cast<int>(points.size()));
  return ring;
}

// The latitudes an object's nodes reach.
void LatitudeRange(const ObjectRecord *o, const CoordSys &ll, double *south, double *north) {
  DblPoint corners[2];
  const IntPoint mbr[2] = {{o->mbr.x1, o->mbr.y1}, {o->mbr.x2, o->mbr.y2}};
  IntPointsToCoords(mbr, corners, &ll, 2);
  *south = std::min(corners[0].y, corners[1].y);
  *north = std::max(corners[0].y, corners[1].y);
}

// The area of a geodesic circle of the system's sphere.
double CapKm2(double km) {
  const double r = 6370.997, pi = 3.14159265358979323846;
  const double d = km / r;
  return d >= pi ? kSphereKm2 : 2 * pi * r * r * (1 - std::cos(d));
}

TEST(SphericalBuffers, APointsBufferIsItsGeodesicCircle) {
  CoordSys ll;
  SetDefaultLongLat(&ll);
  const auto reference = LoadReference();
  ASSERT_GE(reference.size(), 10u);
  for (int engine : {0, 950}) {
    for (const Reference &r : reference) {
      SCOPED_TRACE("engine " + std::to_string(engine) + ", " + std::to_string(r.lon) + " " +
                   std::to_string(r.lat) + ", " + std::to_string(r.km) + " km");
      Owned p = PointAt(ll, r.lon, r.lat);
      Owned b(engine ? BufferObjectByWidget(p.get(), r.km, kUnitKilometer, kMeasureSpherical, 360, &ll)
                     : BufferObjectNative(p.get(), r.km, kUnitKilometer, kMeasureSpherical, 360, &ll, nullptr));
      ASSERT_NE(b.get(), nullptr);
      const double area = ComputeObjectArea(b.get(), &ll, kUnitSqKilometer, kMeasureSpherical, nullptr);
      // A polygon of 360 nodes falls short of its circle by a few parts in 100,000.
      EXPECT_NEAR(area, r.area, 2e-4 * r.area + 1);
      double south = 0, north = 0;
      LatitudeRange(b.get(), ll, &south, &north);
      EXPECT_GE(south, -90.0);
      EXPECT_LE(north, 90.0);
    }
  }
}

// The point at `km` from (lon, lat) on azimuth `az` (degrees) of the system's sphere.
DblPoint Destination(double lon, double lat, double az, double km) {
  const double deg = 3.14159265358979323846 / 180, d = km / 6370.997;
  const double f0 = lat * deg, a = az * deg;
  const double sf = std::sin(f0) * std::cos(d) + std::cos(f0) * std::sin(d) * std::cos(a);
  const double f = std::asin(std::max(-1.0, std::min(1.0, sf)));
  const double dl = std::atan2(std::sin(a) * std::sin(d) * std::cos(f0), std::cos(d) - std::sin(f0) * sf);
  return {lon + dl / deg, f / deg};
}

TEST(SphericalBuffers, LinesAndRegionsPastAPoleStayOnTheEarth) {
  CoordSys ll;
  SetDefaultLongLat(&ll);
  Owned line(objtest::MakePolyline({RingOf(ll, {{0, 80}, {20, 85}, {60, 82}})}));
  Owned region(objtest::MakeRegion({RingOf(ll, {{-10, -75}, {30, -75}, {30, -65}, {-10, -65}})}));
  struct Case {
    const char *what;
    const ObjectRecord *object;
    double km;
    std::vector<DblPoint> nodes;  // whose circles the buffer covers
    double centre;                // the object's middle longitude
  } cases[] = {
      {"line by 1000 km", line.get(), 1000, {{0, 80}, {20, 85}, {60, 82}}, 30},
      {"line by 9000 km", line.get(), 9000, {{0, 80}, {60, 82}}, 30},
      {"region by 2500 km", region.get(), 2500, {{-10, -75}, {30, -65}}, 10},
      {"region by 19000 km", region.get(), 19000, {{-10, -75}, {30, -65}}, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Owned b(BufferObjectNative(c.object, c.km, kUnitKilometer, kMeasureSpherical, 72, &ll, nullptr));
    ASSERT_NE(b.get(), nullptr);
    double south = 0, north = 0;
    LatitudeRange(b.get(), ll, &south, &north);
    EXPECT_GE(south, -90.0);
    EXPECT_LE(north, 90.0);
    const double area = ComputeObjectArea(b.get(), &ll, kUnitSqKilometer, kMeasureSpherical, nullptr);
    EXPECT_GT(area, 0.99 * CapKm2(c.km)) << "at least one node's circle";
    EXPECT_LT(area, kSphereKm2 * 1.0001);
    // Every point a little nearer to a node than the width lies inside, its longitude
    // taken within the turn the buffer is drawn in.
    for (const DblPoint &n : c.nodes) {
      for (int az = 0; az < 360; az += 15) {
        DblPoint q = Destination(n.x, n.y, az, 0.97 * c.km);
        while (q.x > c.centre + 180) q.x -= 360;
        while (q.x < c.centre - 180) q.x += 360;
        IntPoint at;
        CoordsToIntPoints(&q, &at, &ll, 1);
        EXPECT_TRUE(IsPointInObject(&at, b.get())) << n.x << " " << n.y << " azimuth " << az;
      }
    }
  }
}

TEST(SphericalBuffers, HalfTheCircumferenceOrMoreCoversTheEarth) {
  CoordSys ll;
  SetDefaultLongLat(&ll);
  Owned line(objtest::MakePolyline({RingOf(ll, {{-40, 10}, {-30, 20}})}));
  Owned p = PointAt(ll, 100, -30);
  for (const ObjectRecord *o : {static_cast<const ObjectRecord *>(line.get()), static_cast<const ObjectRecord *>(p.get())}) {
    for (double km : {20015.1, 25000.0, 1e6, 1e300}) {
      SCOPED_TRACE(std::to_string(o->type) + " by " + std::to_string(km) + " km");
      Owned b(BufferObjectNative(o, km, kUnitKilometer, kMeasureSpherical, 24, &ll, nullptr));
      ASSERT_NE(b.get(), nullptr);
      EXPECT_NEAR(ComputeObjectArea(b.get(), &ll, kUnitSqKilometer, kMeasureSpherical, nullptr), kSphereKm2, 1);
    }
  }
}

}  // namespace
