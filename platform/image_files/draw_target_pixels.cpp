// The pixels of an image draw target, read through the Cairo surface the drawing layer
// draws on (premultiplied ARGB words; window pictures are opaque).
#include "platform/graphics/cairo_library.h"

#include <cstring>

#include "platform/graphics/graphics.h"
#include "platform/image_files/image_files.h"

namespace cv {

int ReadDrawTargetPixels(std::intptr_t target, std::vector<std::uint32_t> *pixels, int *width,
                         int *height) {
  pixels->clear();
  auto *cr = static_cast<cairo_t *>(GetNativeDrawContext(target));
  if (!cr) return 0;
  cairo_surface_t *surface = Cairo().cairo_get_target(cr);
  Cairo().cairo_surface_flush(surface);
  if (Cairo().cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  const int w = Cairo().cairo_image_surface_get_width(surface);
  const int h = Cairo().cairo_image_surface_get_height(surface);
  const int stride = Cairo().cairo_image_surface_get_stride(surface);
  const unsigned char *data = Cairo().cairo_image_surface_get_data(surface);
  if (!data || w <= 0 || h <= 0) return 0;
  const bool alpha = Cairo().cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
  pixels->resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<std::size_t>(y) * stride);
    std::uint32_t *out = pixels->data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];
      const std::uint32_t a = alpha ? p >> 24 : 255u;
      if (a == 255u) {
        out[x] = p & 0xFFFFFFu;
        continue;
      }
      // Translucent pixels are put on white, as the picture shows on paper.
      std::uint32_t v = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t c = (p >> shift) & 0xFFu;  // premultiplied
        v |= (c + (255u - a)) << shift;
      }
      out[x] = v;
    }
  }
  *width = w;
  *height = h;
  return 1;
}

}  // namespace cv
