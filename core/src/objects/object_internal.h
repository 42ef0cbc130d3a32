// Helpers shared by the object sources; not part of the public object interface.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "objects/object_record.h"

namespace cv {
namespace objimpl {

inline bool IsPoly(const ObjectRecord *r) {
  return r && (r->type == kObjPolyline || r->type == kObjRegion);
}

inline ObjectSection *Sections(ObjectRecord *r) {
  return static_cast<ObjectSection *>(r->nodeBlock);
}
inline const ObjectSection *Sections(const ObjectRecord *r) {
  return static_cast<const ObjectSection *>(r->nodeBlock);
}

// Stored nodes of a polyline or region: (dataSize - 28 x sections) / 8.
inline std::int32_t StoredNodes(const ObjectRecord *r) {
  std::int64_t d = static_cast<std::int64_t>(r->u.poly.dataSize) -
                   static_cast<std::int64_t>(kSectionRecordSize) * r->u.poly.sectionCount;
  return d > 0 ? static_cast<std::int32_t>(d / kNodeSize) : 0;
}

// The part record of a collection by index (null when absent).
inline ObjectRecord *Part(const ObjectRecord *r, int index) {
  if (!r || r->type != kObjCollection) return nullptr;
  return r->partHandles[index];
}

// Keeps the part record fields of a collection in step with its handles.
inline void SyncParts(ObjectRecord *r) {
  r->u.collection.regionPart = r->partHandles[kPartRegion];
  r->u.collection.polylinePart = r->partHandles[kPartPolyline];
  r->u.collection.multipointPart = r->partHandles[kPartMultipoint];
}

// Frees the curved-text path of a text record (through the installed hooks).
void FreeTextPathOf(ObjectRecord *r);
int CopyTextPathOf(const ObjectRecord *src, ObjectRecord *dst);
int TextPathBoundsOf(IntRect *out, const ObjectRecord *r);

// Resize one of the object's blocks to `size` bytes (+80 slack first, then exact),
// keeping contents; posts nothing itself except what the memory layer posts.
int GrowWithSlack(void **block, std::uint32_t size);

// The centroid computations of the normalisation (shared with conversions).
void ComputeRegionCentroid(ObjectRecord *r);
void ComputePolylineCentroid(ObjectRecord *r);
void ComputeMultipointCentroid(ObjectRecord *r);

// Statement version in force (for the node-number resolver).
int StatementVersion();

// The edges of one ring sorted into horizontal bands, so that many points can be tested
// against a long ring without walking all its edges each time. A point can only lie on or
// cross an edge whose y range holds the point's y, and every such edge sits in the point's
// band: Inside answers exactly as IsPointInRing (the parity does not depend on the order).
// The nodes are borrowed and must outlive the index.
class RingBands {
 public:
  RingBands(const IntPoint *nodes, std::int32_t count);
  bool Inside(const IntPoint *p) const;

 private:
  std::int32_t Band(std::int32_t y) const;
  const IntPoint *nodes_;
  std::int32_t count_;
  std::int32_t minY_ = 0, maxY_ = 0, bands_ = 0;
  double height_ = 1;
  std::vector<std::vector<std::int32_t>> edges_;
};

}  // namespace objimpl
}  // namespace cv
