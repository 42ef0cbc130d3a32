// The spatial aggregates of a Select: the objects of a group folded into one object, as
// AggregateCombine (their union), AggregateConvexHull (the hull around them all),
// AggregateMBR (the rectangle of their joint extent) and AggregateBuffer (one buffer
// around them all) give it.
#pragma once

#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "object_handle.h"
#include "objects/object_record.h"

namespace cv {

enum SpatialAggregateKind : int {
  kSpatialCombine = 1,
  kSpatialConvexHull = 2,
  kSpatialMBR = 3,
  kSpatialBuffer = 4,
};

// The function names of the kinds ("AggregateCombine" ...), and the kind of a name
// (compared without regard to case; 0 for none).
const char *SpatialAggregateName(int kind);
int SpatialAggregateKindOf(const char *name);

// A buffer's settings, as the Buffer function takes them: the resolution (points of a
// circle), the width and its distance unit.
struct SpatialBufferSettings {
  std::int32_t resolution = 12;
  double width = 0;
  int units = 0;
};
// Checks them as the Buffer function does; 0 with the message posted.
int CheckSpatialBufferSettings(const SpatialBufferSettings &settings);

class SpatialAggregate {
 public:
  // The result is made in the system cs; a buffer with the settings (width and units
  // checked by CheckSpatialBufferSettings before).
  SpatialAggregate(int kind, const CoordSys &cs, const SpatialBufferSettings &buffer = {});
  SpatialAggregate(const SpatialAggregate &) = delete;
  SpatialAggregate &operator=(const SpatialAggregate &) = delete;
  ~SpatialAggregate();

  // Takes a copy of the object, given in the system objectCs, into the aggregate. 0 with
  // the message posted when it cannot take part (a buffer that cannot be made of it).
  int Add(const ObjectRecord *object, const CoordSys &objectCs);
  // The one object made of everything added, for the caller to free: null when nothing
  // was added (*failed clear), or when it could not be made (*failed set, the message
  // posted). Called once.
  ObjectHandle Finish(bool *failed);

 private:
  int kind_;
  CoordSys cs_;
  SpatialBufferSettings buffer_;
  std::vector<ObjectHandle> objects_;
  ObjectHandle firstStyle_ = nullptr;
  IntRect extent_{};
  bool haveExtent_ = false;
};

}  // namespace cv
