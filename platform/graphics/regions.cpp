// Regions: sets of pixels made of rectangles, combined by union, intersection, difference
// and exclusive or, for clipping and for the update areas of windows.
#include "platform/graphics/cairo_library.h"

#include <utility>

#include "platform/graphics/graphics.h"

namespace cv {

namespace {

// Goes up in CreateRectRgn and down in DeleteObject, so it counts the regions handed out and not
// yet deleted; temporary regions made inside the functions below are not counted.
int g_liveRegions = 0;

cairo_region_t *AsRegion(FwRegion r) { return static_cast<cairo_region_t *>(r); }

// Two touching rectangles that merge into one, such as 0 to 10 and 10 to 20 across the same rows,
// are simple; an L shape needs two rectangles and is complex.
int KindOf(cairo_region_t *r) {
  if (Cairo().cairo_region_is_empty(r)) return kRgnNull;
  return Cairo().cairo_region_num_rectangles(r) == 1 ? kRgnSimple : kRgnComplex;
}

// Corners may come in either order: (30, 5, 10, 25) becomes x 10, y 5, width 20, height 20. Equal
// edges give a zero width or height.
cairo_rectangle_int_t RectOf(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return cairo_rectangle_int_t{x1, y1, x2 - x1, y2 - y1};
}

}  // namespace

FwRegion CreateRectRgn(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // Every region is made here: without Cairo there is none to combine or delete.
  if (!CairoReady()) return nullptr;
  cairo_rectangle_int_t r = RectOf(x1, y1, x2, y2);
  cairo_region_t *region = Cairo().cairo_region_create_rectangle(&r);
  // Cairo reports a failed creation through the status of the region it returns, not through a
  // null pointer.
  if (Cairo().cairo_region_status(region) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_region_destroy(region);
    return nullptr;
  }
  ++g_liveRegions;
  return region;
}

int SetRectRgn(FwRegion region, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (!region) return 0;
  cairo_region_t *r = AsRegion(region);
  cairo_region_t *empty = Cairo().cairo_region_create();
  // Intersecting with an empty region clears the pixels in place, so the caller's handle stays
  // valid.
  Cairo().cairo_region_intersect(r, empty);
  Cairo().cairo_region_destroy(empty);
  cairo_rectangle_int_t rect = RectOf(x1, y1, x2, y2);
  Cairo().cairo_region_union_rectangle(r, &rect);
  return 1;
}

int CombineRgn(FwRegion dst, FwRegion a, FwRegion b, int op) {
  if (!dst || !a || (op != kRgnCopy && !b)) return kRgnError;
  cairo_region_t *d = AsRegion(dst);
  // Working on a copy lets dst be the same region as a or b, and leaves dst untouched when the
  // operation fails or is unknown.
  cairo_region_t *result = Cairo().cairo_region_copy(AsRegion(a));
  cairo_status_t st = CAIRO_STATUS_SUCCESS;
  switch (op) {
    case kRgnAnd: st = Cairo().cairo_region_intersect(result, AsRegion(b)); break;
    case kRgnOr: st = Cairo().cairo_region_union(result, AsRegion(b)); break;
    case kRgnXor: st = Cairo().cairo_region_xor(result, AsRegion(b)); break;
    case kRgnDiff: st = Cairo().cairo_region_subtract(result, AsRegion(b)); break;
    case kRgnCopy: break;
    default: st = CAIRO_STATUS_INVALID_STATUS; break;
  }
  if (st != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_region_destroy(result);
    return kRgnError;
  }
  // dst = result: empty dst, then union.
  cairo_region_t *empty = Cairo().cairo_region_create();
  Cairo().cairo_region_intersect(d, empty);
  Cairo().cairo_region_destroy(empty);
  st = Cairo().cairo_region_union(d, result);
  Cairo().cairo_region_destroy(result);
  if (st != CAIRO_STATUS_SUCCESS) return kRgnError;
  return KindOf(d);
}

int GetRgnBox(FwRegion region, IntRect *box) {
  if (!region || !box) return kRgnError;
  cairo_rectangle_int_t e;
  // Cairo gives an origin and a size, the box wants edges: x 10 with width 20 ends at x2 30, which
  // is just outside.
  Cairo().cairo_region_get_extents(AsRegion(region), &e);
  *box = IntRect{e.x, e.y, e.x + e.width, e.y + e.height};
  return KindOf(AsRegion(region));
}

// The right and bottom edges are outside: a region from 0 to 10 holds 9 but not 10.
bool PtInRegion(FwRegion region, std::int32_t x, std::int32_t y) {
  return region && Cairo().cairo_region_contains_point(AsRegion(region), x, y);
}

int DeleteObject(void *object) {
  if (!object) return 0;
  Cairo().cairo_region_destroy(AsRegion(object));
  --g_liveRegions;
  return 1;
}

int CountLiveRegions() { return g_liveRegions; }

}  // namespace cv
