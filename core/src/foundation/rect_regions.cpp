// Region helpers of the runtime: rectangles to regions, growing an update region, and the
// bounding box of a region as a framework rectangle.
#include "foundation/rect_regions.h"

namespace cv {

FwRegion RectToRegion(const IntRect *rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->x1, rect->y1, rect->x2, rect->y2);
}

void DeleteGdiObjectIfAny(void *object) {
  if (object) DeleteObject(object);
}

FwRegion AddRectToRegion(FwRegion region, const IntRect *rect) {
  if (!rect) return region;
  if (!region) return RectToRegion(rect);
  FwRegion add = RectToRegion(rect);
  if (!add) return region;
  IntRect box;
  GetRgnBox(region, &box);
  if (CombineRgn(region, region, add, kRgnOr) == kRgnError) {
    // The union failed: fall back to the old bounding box, then try again.
    SetRectRgn(region, box.x1, box.y1, box.x2, box.y2);
    CombineRgn(region, region, add, kRgnOr);
  }
  DeleteObject(add);
  return region;
}

void RegionBoundsToRect(FwRegion region, ShortRect *out) {
  if (!out) return;
  IntRect box{0, 0, 0, 0};
  if (region) GetRgnBox(region, &box);
  *out = MakeShortRect(box.x1, box.y1, box.x2, box.y2);
}

}  // namespace cv
