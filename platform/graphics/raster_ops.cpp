// The raster operations other than plain copying, done in software on image surfaces: the
// figure is drawn into an alpha mask of the surface's size, then every pixel the mask covers
// is combined with the drawing colour by the operation. Drawing the same figure twice with
// the inverting and exclusive-or operations gives the pixels back, which is what reversible
// feedback relies on.
#include <algorithm>
#include <cstdlib>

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

// Whether a mark of colour p would vanish on a pixel of colour d: every channel within a
// quarter of its range.
inline bool LooksAlike(std::uint32_t d, std::uint32_t p) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((d >> shift) & 0xFF), b = static_cast<int>((p >> shift) & 0xFF);
    if (std::abs(a - b) > 64) return false;
  }
  return true;
}

// The contrasting mark laid over d with the mask's coverage (0 to 255).
inline std::uint32_t Contrast(std::uint32_t d, std::uint32_t p, int coverage) {
  const std::uint32_t full = LooksAlike(d & 0xFFFFFF, p) ? ~d & 0xFFFFFF : p;
  if (coverage >= 255) return (d & 0xFF000000u) | full;
  std::uint32_t out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((d >> shift) & 0xFF), b = static_cast<int>((full >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

cairo_t *BeginMaskDraw(DrawSurface *s, const IntRect &bounds) {
  if (!s->mask) s->mask = Cairo().cairo_image_surface_create(CAIRO_FORMAT_A8, s->width, s->height);
  cairo_t *m = Cairo().cairo_create(s->mask);
  // The reversible operations stay whole pixels; the contrasting mark is smoothed as the
  // surface smooths what it draws.
  Cairo().cairo_set_antialias(m, s->tools.rasterOp == kRopContrastPen ? Cairo().cairo_get_antialias(s->cr)
                                                                        : CAIRO_ANTIALIAS_NONE);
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
      if (op == kRopContrastPen) {
        if (mrow[x]) row[x] = Contrast(row[x], pen, mrow[x]);
        continue;
      }
      if (mrow[x] < 128) continue;
      std::uint32_t d = row[x];
      row[x] = (d & 0xFF000000u) | (Combine(op, d & 0xFFFFFF, pen) & 0xFFFFFF);
    }
  }
  Cairo().cairo_surface_mark_dirty(s->surface);
}

}  // namespace cv
