// The contrast and brightness table of a drawing.
#include "platform/raster/colour_adjustment.h"

#include <algorithm>
#include <cmath>

namespace cv::raster {

ColourAdjustment::ColourAdjustment(bool grey, int contrast, int brightness, int alpha, bool grid)
    : grey_(grey), grid_(grid), alpha_(static_cast<std::uint32_t>(std::clamp(alpha, 0, 255))) {
  contrast = std::clamp(contrast, 0, 100);
  brightness = std::clamp(brightness, 0, 100);
  // Taken from the clamped values, so an alpha of 300 still counts as neutral.
  neutral_ = !grey && contrast == 50 && brightness == 50 && alpha_ == 255;
  if (grid) {
    const int offset = (brightness - 50) * 256 / 50;
    // Contrast 50 gives a slope a hair above 1, so truncation leaves each v as it is.
    const double slope = std::tan(contrast * 0.015708);
    for (int v = 0; v < 256; ++v) {
      // At 100 the angle 1.5708 lies just past a right angle, where the tangent is hugely negative
      // and would turn channels black.
      const long c = contrast == 100 ? 255 : static_cast<long>(std::trunc(v * slope)) + offset;
      table_[v] = static_cast<std::uint8_t>(std::clamp(c, 0L, 255L));
    }
    return;
  }
  // Contrast 25 halves a channel's distance from 128 and 75 doubles it (50 / 25); 100 divides by 1
  // rather than 0, matching 99.
  const double factor = contrast <= 50 ? contrast / 50.0 : 50.0 / std::max(100 - contrast, 1);
  const double offset = (brightness - 50) * 255.0 / 50.0;
  for (int v = 0; v < 256; ++v) {
    const double c = 128.0 + (v - 128.0) * factor + offset;
    table_[v] = static_cast<std::uint8_t>(std::clamp(std::lround(c), 0L, 255L));
  }
}

int ColourAdjustment::GridGrey(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  // Apply indexes the 256-entry table with the result.
  const double grey = std::clamp(b * 0.11 + r * 0.3 + g * 0.59, 0.0, 255.0);
  return static_cast<int>(std::nearbyint(grey));
}

}  // namespace cv::raster
