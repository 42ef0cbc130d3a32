// Stamps: small transparent images of a figure laid over a target wherever it repeats.
#include "platform/graphics/draw_stamps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/graphics_internal.h"

namespace cv {

namespace {

// One channel of x times a / 255, rounded as the compositing library rounds it, so that a
// stamp blended here gives the pixels Cairo's own compositing of it gives.
inline std::uint32_t MulChannel(std::uint32_t x, std::uint32_t a) {
  // Adding 0x80 rounds to nearest, and folding t >> 8 back in replaces a division by 255. With x =
  // 200 and a = 128, t is 25728, and (25728 + 100) >> 8 gives 100, where the exact value is
  // 100.39.
  const std::uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

// A premultiplied pixel over another: the source plus what of the destination shows
// through it, each channel at most 255.
inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
  // An opaque source leaves 0 here and so hides the destination; a source of alpha 0 leaves 255
  // and keeps it whole.
  const std::uint32_t through = 255 - (src >> 24);
  std::uint32_t out = 0;
  // Alpha goes through the same sum as the colours. Source 0x80400000 over white 0xFFFFFFFF has
  // through = 127, so alpha is 127 + 128 = 255, red 127 + 64 = 191, green and blue 127:
  // 0xFFBF7F7F.
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t c = MulChannel((dst >> shift) & 0xFF, through) + ((src >> shift) & 0xFF);
    // The cap keeps a sum above 255 from carrying into the next channel.
    out |= std::min<std::uint32_t>(c, 255) << shift;
  }
  return out;
}

// The rectangles the target's clip lets through (within the surface); false when there are
// too many to walk for every stamp.
bool ClipRectangles(const DrawSurface *s, std::vector<IntRect> *rects) {
  // A clip wholly outside the surface leaves an inverted rectangle here; the pixel loops in
  // DrawStamps then run zero times over it.
  IntRect bounds{0, 0, s->width, s->height};
  if (s->hasClip) {
    bounds = IntRect{std::max(bounds.x1, s->clip.x1), std::max(bounds.y1, s->clip.y1),
                     std::min(bounds.x2, s->clip.x2), std::min(bounds.y2, s->clip.y2)};
  }
  rects->clear();
  if (!s->clipRegion) {
    rects->push_back(bounds);
    return true;
  }
  const int n = Cairo().cairo_region_num_rectangles(s->clipRegion);
  // The list stays empty in this case, and DrawStamps goes through Cairo instead.
  if (n > 64) return false;
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    Cairo().cairo_region_get_rectangle(s->clipRegion, i, &r);
    // Rectangles of a Cairo region do not overlap, so a translucent stamp pixel is blended once
    // even when the stamp spans several of them.
    rects->push_back(IntRect{std::max(bounds.x1, r.x), std::max(bounds.y1, r.y),
                             std::min(bounds.x2, r.x + r.width), std::min(bounds.y2, r.y + r.height)});
  }
  return true;
}

}  // namespace

// The blending in DrawStamps applies neither the target's alpha nor its raster operation, so a
// target that has either set must be refused here.
bool TargetTakesStamps(FwObject target) {
  const DrawSurface *s = FindDrawSurface(target);
  return s && s->kind == kSurfaceImage && !s->recording && s->alpha >= 255 &&
         s->tools.rasterOp == kRopCopyPen;
}

// Clip and alpha are not carried over to the stamp; they act on the target when the stamp is laid.
FwObject BeginDrawStamp(FwObject target, int width, int height) {
  const DrawSurface *from = FindDrawSurface(target);
  if (!from) return 0;
  const FwObject stamp = CreateImageDrawTarget(width, height, true);
  DrawSurface *s = stamp ? FindDrawSurface(stamp) : nullptr;
  if (!s) return 0;
  s->tools = from->tools;
  s->textSmoothing = from->textSmoothing;
  s->imageSmoothing = from->imageSmoothing;
  // Set through the call and not by assignment, since the Cairo context's antialiasing has to
  // change along with the field.
  SetSmoothingMode(stamp, from->smoothing);
  return stamp;
}

// Once the target is found it is gone after this call, whatever is returned. The bitmap keeps its
// full size: ink is in the stamp's own coordinates and can serve directly as FwStampPlace::part.
FwBitmap EndDrawStamp(FwObject stampTarget, IntRect *ink) {
  DrawSurface *s = FindDrawSurface(stampTarget);
  if (!s) return nullptr;
  if (s->kind != kSurfaceImage || !ink ||
      Cairo().cairo_image_surface_get_format(s->surface) != CAIRO_FORMAT_ARGB32) {
    DestroyDrawTarget(stampTarget);
    return nullptr;
  }
  Cairo().cairo_surface_flush(s->surface);
  const unsigned char *data = Cairo().cairo_image_surface_get_data(s->surface);
  const int stride = Cairo().cairo_image_surface_get_stride(s->surface);
  // Starts inverted so that the first visible pixel sets all four sides. A single pixel at (3, 5)
  // ends as {3, 5, 4, 6}.
  IntRect box{s->width, s->height, 0, 0};
  for (int y = 0; y < s->height; ++y) {
    const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < s->width; ++x) {
      if ((row[x] >> 24) == 0) continue;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x + 1);
      box.y2 = std::max(box.y2, y + 1);
    }
  }
  // Still inverted: no pixel had any alpha.
  if (box.x1 >= box.x2) {
    DestroyDrawTarget(stampTarget);
    return nullptr;
  }
  *ink = box;
  return EndBitmapDraw(stampTarget);
}

// Later stamps cover earlier ones on both paths. The direct path reads stamp memory as 32-bit
// premultiplied pixels, the form EndDrawStamp returns.
void DrawStamps(FwObject target, const FwStampPlace *places, int count) {
  DrawSurface *s = FindDrawSurface(target);
  if (!s || !places || count < 1) return;
  std::vector<IntRect> clips;
  const cairo_format_t format =
      s->kind == kSurfaceImage ? Cairo().cairo_image_surface_get_format(s->surface) : CAIRO_FORMAT_INVALID;
  // ClipRectangles comes last because it does the most work and fills clips, which only the direct
  // path uses.
  const bool direct = TargetTakesStamps(target) &&
                      (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) && ClipRectangles(s, &clips);
  if (!direct) {
    // Through Cairo, which knows every surface and clip.
    for (int i = 0; i < count; ++i) {
      const FwStampPlace &p = places[i];
      if (!p.stamp || p.part.x2 <= p.part.x1 || p.part.y2 <= p.part.y1) continue;
      Cairo().cairo_save(s->cr);
      // The offset puts the part's corner, not the stamp's, at x, y. A part starting at column 10
      // and placed at x = 50 puts the stamp's origin at 40.
      Cairo().cairo_set_source_surface(s->cr, static_cast<cairo_surface_t *>(p.stamp), p.x - p.part.x1,
                                       p.y - p.part.y1);
      Cairo().cairo_rectangle(s->cr, p.x, p.y, p.part.x2 - p.part.x1, p.part.y2 - p.part.y1);
      Cairo().cairo_fill(s->cr);
      Cairo().cairo_restore(s->cr);
    }
    return;
  }
  // Blended here: a call into Cairo for every stamp costs more than its few hundred pixels.
  Cairo().cairo_surface_flush(s->surface);
  unsigned char *data = Cairo().cairo_image_surface_get_data(s->surface);
  const int stride = Cairo().cairo_image_surface_get_stride(s->surface);
  for (int i = 0; i < count; ++i) {
    const FwStampPlace &p = places[i];
    auto *stamp = static_cast<cairo_surface_t *>(p.stamp);
    if (!stamp || p.part.x2 <= p.part.x1 || p.part.y2 <= p.part.y1) continue;
    const unsigned char *from = Cairo().cairo_image_surface_get_data(stamp);
    const int fromStride = Cairo().cairo_image_surface_get_stride(stamp);
    const int fromWidth = Cairo().cairo_image_surface_get_width(stamp);
    const int fromHeight = Cairo().cairo_image_surface_get_height(stamp);
    // The part within the stamp, then on the target.
    const IntRect part{std::max(p.part.x1, 0), std::max(p.part.y1, 0), std::min(p.part.x2, fromWidth),
                       std::min(p.part.y2, fromHeight)};
    // Taken from the part as given, not as trimmed, so trimming does not shift the figure: a part
    // from -2 placed at 50 has dx = 52, and stamp column 0 lands on 52.
    const int dx = p.x - p.part.x1, dy = p.y - p.part.y1;
    for (const IntRect &clip : clips) {
      const int x1 = std::max(part.x1 + dx, clip.x1), x2 = std::min(part.x2 + dx, clip.x2);
      const int y1 = std::max(part.y1 + dy, clip.y1), y2 = std::min(part.y2 + dy, clip.y2);
      for (int y = y1; y < y2; ++y) {
        auto *row = reinterpret_cast<std::uint32_t *>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const auto *src =
            reinterpret_cast<const std::uint32_t *>(from + static_cast<std::ptrdiff_t>(y - dy) * fromStride);
        for (int x = x1; x < x2; ++x) {
          const std::uint32_t pixel = src[x - dx];
          // Both shortcuts give what Over would give, without the multiplications.
          if (pixel == 0) continue;
          row[x] = (pixel >> 24) == 0xFF ? pixel : Over(pixel, row[x]);
        }
      }
    }
  }
  // Cairo must be told that the pixels changed behind its back, or it may go on using what it had
  // cached.
  Cairo().cairo_surface_mark_dirty(s->surface);
}

}  // namespace cv
