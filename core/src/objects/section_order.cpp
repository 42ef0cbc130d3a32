/*
 * Starts from the identity order and, for a polyline, stably sorts those indices by each section
 * record's nodeOffset; the records themselves stay where they are.
 */
#include "objects/section_order.h"

#include <algorithm>

namespace cv {

std::vector<std::int32_t> SectionWriteOrder(const ObjectRecord *r) {
  std::vector<std::int32_t> order;
  if (!r || !r->nodeBlock) return order;
  const std::int32_t n = r->u.poly.sectionCount;
  if (n <= 0) return order;
  order.resize(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  if (r->type == kObjPolyline) {
    const auto *sec = static_cast<const ObjectSection *>(r->nodeBlock);
    // Offsets of 40, 0 and 20 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [sec](std::int32_t a, std::int32_t b) { return sec[a].nodeOffset < sec[b].nodeOffset; });
  }
  return order;
}

}  // namespace cv
