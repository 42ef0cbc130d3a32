// Geometry operations on objects read from hostile records: the input is one standalone
// object record. An object that is accepted goes through the operations of the built-in
// functions, alone and against a copy of itself moved by a share of its extent, in a plane system and on
// the Earth. Each operation gives a whole object or nothing (with its reason on the error
// stack); none may crash, leak or hand back an object of a type no operation makes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "tables/map_file/map_file.h"
#include "objects/object_operations.h"
#include "objects/object_record.h"

namespace {

struct Object {
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *r = nullptr;
  Object() { cv::NewObject(&h, &r, cv::kObjPoint, 0); }
  ~Object() { cv::FreeObject(&h); }
};

void Check(cv::ObjectHandle *h) {
  const cv::ObjectRecord *o = *h;
  if (o) {
    switch (o->type) {
      case cv::kObjNone: case cv::kObjPoint: case cv::kObjLine: case cv::kObjPolyline:
      case cv::kObjRegion: case cv::kObjMultipoint: case cv::kObjCollection:
        break;
      default:
        std::fprintf(stderr, "an operation made an object of type %d\n", int(o->type));
        std::abort();
    }
  }
  cv::FreeObject(h);
}

void RunAll(const cv::ObjectRecord *a, const cv::ObjectRecord *b, const cv::CoordSys *cs, int method) {
  const cv::ConnectionOptions options{method, 1};
  const int units = cv::CoordSysUnits(cs);
  std::vector<cv::ObjectHandle> results = {
      cv::CombineObjects(a, b, cs),
      cv::EraseObject(a, b, cs),
      cv::OverlapObjects(a, b, cs),
      cv::IntersectObjectNodes(a, b, 7, cs),
      cv::OverlayObjectNodes(a, b, cs),
      cv::ConvexHullObject(a, cs),
      cv::BufferObjectNative(a, 3, units, method, 5, cs, nullptr),
      cv::BufferObjectByWidget(a, 2, units, method, 4, cs),
      cv::CombineObjectsS2(a, b, cs),
      cv::ConnectObjects(1, a, b, cs, &options),
      cv::SharedBoundaryObject(a, b, cs),
  };
  if (a->type == cv::kObjRegion && b->type == cv::kObjRegion) results.push_back(cv::MergeObjectPair(a, b));
  for (cv::ObjectHandle &h : results) Check(&h);
  double value = 0;
  cv::ComputeProportionOverlap(a, b, &value, cs);
  cv::ComputeObjectDistance(1, a, b, cs, units, &options);
  cv::ClearErrors();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 16)) return 0;  // the operations' cost grows with the nodes, not the bytes
  Object a, b;
  const int n = static_cast<int>(size);
  if (a.r && b.r && cv::ReadStandaloneMapObject(data, n, a.r) && cv::ReadStandaloneMapObject(data, n, b.r)) {
    // Moved by a share of its extent: overlapping, but not lying along itself (nearly
    // coincident long curves only measure the library's patience, not our handling).
    const std::int64_t w = static_cast<std::int64_t>(a.r->mbr.x2) - a.r->mbr.x1;
    const std::int64_t h = static_cast<std::int64_t>(a.r->mbr.y2) - a.r->mbr.y1;
    cv::OffsetObject(b.r, static_cast<std::int32_t>((w < 0 ? -w : w) / 3 % 100000000) + 3,
                     static_cast<std::int32_t>((h < 0 ? -h : h) / 5 % 100000000) + 2);
    cv::CoordSys plane;
    cv::MakeUnitNonEarthCoordSys(&plane);
    RunAll(a.r, b.r, &plane, cv::kMeasureCartesian);
    cv::CoordSys earth;
    cv::SetDefaultLongLat(&earth);
    RunAll(a.r, b.r, &earth, cv::kMeasureSpherical);
  }
  cvfuzz::EndInput();
  return 0;
}
