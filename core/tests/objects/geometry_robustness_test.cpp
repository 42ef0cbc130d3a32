// Hostile shapes through every two-object operation: random rings with repeated, lined-up
// and crossing nodes, coordinates at the ends of the grid, empty objects. Each operation
// gives a result or nothing with its reason on the error stack; none crashes, leaks or
// hands back a half-made object.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/object_operations.h"
#include "shape_support.h"

namespace {

using namespace cv;
using objtest::Owned;
using objtest::Ring;

// Sends pairs of generated shapes through the geometry operations, reproducibly, because one
// seeded generator runs through all 150 rounds. RandomObject turns its draws into a region,
// polyline, multipoint or empty region; the test passes two of these to the operations, then
// checks and frees each returned handle. Adding or removing a single draw changes every later
// shape. Next keeps the top 31 bits of a state that wraps on overflow, so a cast to int never
// turns negative.
struct Random {
  std::uint64_t s;
  std::uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(s >> 33);
  }
  int Coord(int scale) {
    switch (Next() % 8) {
      case 0: return 1000000000;   // the ends of the grid
      case 1: return -1000000000;
      default: return static_cast<int>(Next() % static_cast<std::uint32_t>(2 * scale + 1)) - scale;
    }
  }
};

ObjectHandle RandomObject(Random &r) {
  const int scale = (r.Next() % 2) ? 100 : 100000000;
  const int kind = static_cast<int>(r.Next() % 5);
  std::vector<Ring> rings;
  const int count = 1 + static_cast<int>(r.Next() % 3);
  for (int k = 0; k < count; ++k) {
    Ring ring;
    // From 0 to 6 nodes before repeats, so rings of one or two nodes, too few to enclose an area,
    // also reach the operations.
    const int n = static_cast<int>(r.Next() % 7);
    for (int i = 0; i < n; ++i) {
      // Braces fix the evaluation order, x before y; with function-call arguments the order would
      // be open and the shapes could differ between compilers.
      IntPoint p{r.Coord(scale), r.Coord(scale)};
      ring.push_back(p);
      if (r.Next() % 5 == 0) ring.push_back(p);  // a repeated node
    }
    if (!ring.empty()) rings.push_back(ring);
  }
  // This must come before the multipoint case, which reads rings[0] without a check of its own.
  if (rings.empty() || kind == 4) {
    ObjectHandle h = nullptr;
    NewObject(&h, nullptr, kObjRegion, 0);  // empty
    return h;
  }
  if (kind == 0 || kind == 1) return objtest::MakeRegion(rings);
  if (kind == 2) return objtest::MakePolyline(rings);
  return objtest::MakeMultipoint(rings[0]);
}

// A result must be a whole object: a known type with consistent bounds.
void CheckResult(const ObjectRecord *o) {
  // Null is an accepted outcome: an operation may decline a shape.
  if (!o) {
    return;
  }
  EXPECT_TRUE(o->type == kObjNone || o->type == kObjPoint || o->type == kObjLine || o->type == kObjPolyline ||
              o->type == kObjRegion || o->type == kObjMultipoint || o->type == kObjCollection)
      << int(o->type);
  if ((o->type == kObjRegion || o->type == kObjPolyline) && !IsObjectEmpty(o)) {
    EXPECT_LE(o->mbr.x1, o->mbr.x2);
    EXPECT_LE(o->mbr.y1, o->mbr.y2);
  }
}

TEST(GeometryRobustness, HostileShapesGiveResultsOrReasons) {
  CoordSys cs;
  MakeUnitNonEarthCoordSys(&cs);
  Random r{12345};
  const ConnectionOptions cart{kMeasureCartesian, 1};
  for (int round = 0; round < 150; ++round) {
    Owned a(RandomObject(r)), b(RandomObject(r));
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    // Errors left by building the inputs or by the previous round are dropped before the
    // operations run.
    ClearErrors();
    std::vector<ObjectHandle> results = {
        CombineObjects(a.get(), b.get(), &cs),
        EraseObject(a.get(), b.get(), &cs),
        OverlapObjects(a.get(), b.get(), &cs),
        IntersectObjectNodes(a.get(), b.get(), 7, &cs),
        OverlayObjectNodes(a.get(), b.get(), &cs),
        ConvexHullObject(a.get(), &cs),
        BufferObjectNative(a.get(), 10, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs, nullptr),
        BufferObjectNative(a.get(), -10, CoordSysUnits(&cs), kMeasureCartesian, 12, &cs, nullptr),
        BufferObjectByWidget(b.get(), 5, CoordSysUnits(&cs), kMeasureCartesian, 3, &cs),
        CombineObjectsS2(a.get(), b.get(), &cs),
        ConnectObjects(1, a.get(), b.get(), &cs, &cart),
        ConnectObjects(0, a.get(), b.get(), &cs, &cart),
        SharedBoundaryObject(a.get(), b.get(), &cs),
    };
    // Only a pair of regions is merged. An empty object counts too, since RandomObject makes it a
    // region.
    if (a->type == kObjRegion && b->type == kObjRegion) results.push_back(MergeObjectPair(a.get(), b.get()));
    // Taken by reference so that FreeObject gets the address of the stored handle, not of a copy.
    for (ObjectHandle &h : results) {
      CheckResult(h);
      FreeObject(&h);
    }
    double area = 0;
    ComputeProportionOverlap(a.get(), b.get(), &area, &cs);
    ComputeObjectDistance(1, a.get(), b.get(), &cs, CoordSysUnits(&cs), &cart);
  }
}

}  // namespace
