// The spatial aggregates of a Select (spatial_aggregate.h). The objects of a group are
// kept, brought into the result's system, until the group ends; then one topology run
// makes the union (Combine, and Buffer over the buffers of the objects) or the hull of
// them all, as Create Object As does for the rows of a table. The rectangle needs only
// the extent. The result takes the first object's styles.
#include "objects/spatial_aggregate.h"

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "objects/object_operations.h"
#include "objects/object_processing_internal.h"
#include "foundation/message_ids.h"
#include "rect.h"
#include "objects/topology_session.h"
#include "foundation/units.h"

namespace cv {

namespace {

const char *const kNames[] = {"AggregateCombine", "AggregateConvexHull", "AggregateMBR", "AggregateBuffer"};

}  // namespace

const char *SpatialAggregateName(int kind) {
  return kind >= kSpatialCombine && kind <= kSpatialBuffer ? kNames[kind - 1] : "";
}

int SpatialAggregateKindOf(const char *name) {
  if (!name) return 0;
  for (int k = kSpatialCombine; k <= kSpatialBuffer; ++k)
    if (StringsEqualNoCase(name, kNames[k - 1])) return k;
  return 0;
}

int CheckSpatialBufferSettings(const SpatialBufferSettings &settings) {
  if (!GetBufferResolutionLimits(settings.resolution, nullptr, nullptr, nullptr)) {
    PostError(4, kMsgArgumentOutOfRange, SpatialAggregateName(kSpatialBuffer), "2");
    return 0;
  }
  if (!IsLinearUnit(settings.units)) {
    char name[64] = "";
    UnitKeyword(settings.units, name, sizeof name);
    PostError(4, kMsgNotLinearUnit, name, nullptr);
    return 0;
  }
  return 1;
}

SpatialAggregate::SpatialAggregate(int kind, const CoordSys &cs, const SpatialBufferSettings &buffer)
    : kind_(kind), cs_(cs), buffer_(buffer) {}

SpatialAggregate::~SpatialAggregate() {
  for (ObjectHandle &h : objects_) FreeObject(&h);
  FreeObject(&firstStyle_);
}

int SpatialAggregate::Add(const ObjectRecord *object, const CoordSys &objectCs) {
  if (!object || IsObjectEmpty(object)) return 1;
  HeldObject copy(DuplicateObject(object));
  if (!copy.record) return 0;
  // Equal systems may still keep their objects on different grids.
  if (!CoordSysIdentical(&objectCs, &cs_)) {
    CoordTransform t;
    InitCoordTransform(&t, &objectCs, &cs_);
    TransformObject(copy.record, &t);
  }
  if (!firstStyle_) firstStyle_ = DuplicateObject(copy.record);
  if (kind_ == kSpatialMBR) {
    IntRect r = copy.record->mbr;
    if (!haveExtent_) extent_ = r;
    else UnionIntRect(&extent_, &r);
    haveExtent_ = true;
    return 1;
  }
  if (kind_ == kSpatialBuffer) {
    if (buffer_.width == 0 && !IsAreaObject(copy.record->type)) {
      PostError(4, kMsgBufferWidth, nullptr, nullptr);  // a zero width makes nothing of a line
      return 0;
    }
    int method = kMeasureSpherical;
    CheckDistanceMethod(&method, &cs_, nullptr, nullptr, 1);
    ObjectHandle b =
        BufferObjectNative(copy.record, buffer_.width, buffer_.units, method, buffer_.resolution, &cs_, nullptr);
    if (!b) {
      if (!GetLastErrorCode()) PostError(4, kMsgObjectRefused, nullptr, nullptr);
      return 0;
    }
    objects_.push_back(b);
    return 1;
  }
  objects_.push_back(copy.Release());
  return 1;
}

ObjectHandle SpatialAggregate::Finish(bool *failed) {
  *failed = false;
  HeldObject result;
  if (kind_ == kSpatialMBR) {
    if (!haveExtent_) return nullptr;
    ObjectHandle h = nullptr;
    ObjectRecord *r = nullptr;
    if (!NewObject(&h, &r, kObjRect, 0)) {
      *failed = true;
      return nullptr;
    }
    r->mbr = extent_;
    SetObjectStyle(r, GetCurrentStyles());
    result.Reset(h);
  } else {
    if (objects_.empty()) return nullptr;
    if (objects_.size() == 1 && kind_ != kSpatialConvexHull) {
      result.Reset(objects_[0]);
      objects_.clear();
    } else if (!TopologyObjectOf(objects_, kind_ == kSpatialConvexHull ? kTopoConvexHull : kTopoUnion, cs_,
                                 &result)) {
      if (!GetLastErrorCode()) PostError(4, kMsgObjectRefused, nullptr, nullptr);
      *failed = true;
      return nullptr;
    }
  }
  if (!result.record || IsObjectEmpty(result.record)) return nullptr;
  if (firstStyle_) CopyObjectStyle(result.record, firstStyle_);
  return result.Release();
}

}  // namespace cv
