// The raster operations other than plain copying, done in software on image surfaces: the
// figure is drawn into an alpha mask of the surface's size, then every pixel the mask covers
// is combined with the drawing colour by the operation. Drawing the same figure twice with
// the inverting and exclusive-or operations gives the pixels back, which is what reversible
// feedback relies on.
#include <algorithm>

#include "platform/graphics/graphics_internal.h"

namespace cv {

namespace {

inline std::uint32_t Combine(int op, std::uint32_t d, std::uint32_t p) {
  switch (op) {
    case kRopBlack: return 0;
    case kRopNotMergePen: return ~(d | p);
    case kRopMaskNotPen: return d & ~p;
    case kRopNotCopyPen: return ~p;
    case kRopMaskPenNot: return p & ~d;
    case kRopNot: return ~d;
    case kRopXorPen: return d ^ p;
    case kRopNotMaskPen: return ~(d & p);
    case kRopMaskPen: return d & p;
    case kRopNotXorPen: return ~(d ^ p);
    case kRopNop: return d;
    case kRopMergeNotPen: return d | ~p;
    case kRopCopyPen: return p;
    case kRopMergePenNot: return p | ~d;
    case kRopMergePen: return d | p;
    case kRopWhite: return 0xFFFFFF;
    default: return d;
  }
}

}  // namespace

cairo_t *BeginMaskDraw(DrawSurface *s, const IntRect &bounds) {
  if (!s->mask) s->mask = Cairo().cairo_image_surface_create(CAIRO_FORMAT_A8, s->width, s->height);
  cairo_t *m = Cairo().cairo_create(s->mask);
  Cairo().cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
  Cairo().cairo_set_operator(m, CAIRO_OPERATOR_SOURCE);
  Cairo().cairo_set_source_rgba(m, 0, 0, 0, 0);
  Cairo().cairo_rectangle(m, bounds.x1, bounds.y1, bounds.x2 - bounds.x1, bounds.y2 - bounds.y1);
  Cairo().cairo_fill(m);
  Cairo().cairo_set_operator(m, CAIRO_OPERATOR_OVER);
  // The same clip as the surface's.
  Cairo().cairo_rectangle(m, bounds.x1, bounds.y1, bounds.x2 - bounds.x1, bounds.y2 - bounds.y1);
  Cairo().cairo_clip(m);
  if (s->clipRegion) {
    int n = Cairo().cairo_region_num_rectangles(s->clipRegion);
    for (int i = 0; i < n; ++i) {
      cairo_rectangle_int_t r;
      Cairo().cairo_region_get_rectangle(s->clipRegion, i, &r);
      Cairo().cairo_rectangle(m, r.x, r.y, r.width, r.height);
    }
    Cairo().cairo_clip(m);
  }
  return m;
}

void ApplyRasterOp(DrawSurface *s, int op, std::uint32_t color, const IntRect &bounds) {
  Cairo().cairo_surface_flush(s->mask);
  Cairo().cairo_surface_flush(s->surface);
  const unsigned char *mdata = Cairo().cairo_image_surface_get_data(s->mask);
  int mstride = Cairo().cairo_image_surface_get_stride(s->mask);
  unsigned char *data = Cairo().cairo_image_surface_get_data(s->surface);
  int stride = Cairo().cairo_image_surface_get_stride(s->surface);
  std::uint32_t pen = color & 0xFFFFFF;
  int x1 = std::max(0, bounds.x1), y1 = std::max(0, bounds.y1);
  int x2 = std::min(s->width, bounds.x2), y2 = std::min(s->height, bounds.y2);
  for (int y = y1; y < y2; ++y) {
    const unsigned char *mrow = mdata + y * mstride;
    auto *row = reinterpret_cast<std::uint32_t *>(data + y * stride);
    for (int x = x1; x < x2; ++x) {
      if (mrow[x] < 128) continue;
      std::uint32_t d = row[x];
      row[x] = (d & 0xFF000000u) | (Combine(op, d & 0xFFFFFF, pen) & 0xFFFFFF);
    }
  }
  Cairo().cairo_surface_mark_dirty(s->surface);
}

}  // namespace cv
