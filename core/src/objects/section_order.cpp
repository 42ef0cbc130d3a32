#include "objects/section_order.h"

#include <algorithm>

namespace cv {

void ListSectionsByStorageOrder(const ObjectRecord *r, std::int32_t *order) {
  if (!r || !order || (r->type != kObjPolyline && r->type != kObjRegion) || !r->nodeBlock) return;
  const auto *sec = static_cast<const ObjectSection *>(r->nodeBlock);
  const std::int32_t S = r->u.poly.sectionCount;
  for (std::int32_t i = 0; i < S; ++i) order[i] = i;
  std::stable_sort(order, order + S,
                   [sec](std::int32_t a, std::int32_t b) { return sec[a].nodeOffset < sec[b].nodeOffset; });
}

}  // namespace cv
