// The contrast and brightness table of a drawing.
#include "platform/raster/colour_adjustment.h"

#include <algorithm>
#include <cmath>

namespace cv::raster {

ColourAdjustment::ColourAdjustment(bool grey, int contrast, int brightness, int alpha)
    : grey_(grey), alpha_(static_cast<std::uint32_t>(std::clamp(alpha, 0, 255))) {
  contrast = std::clamp(contrast, 0, 100);
  brightness = std::clamp(brightness, 0, 100);
  const double factor = contrast <= 50 ? contrast / 50.0 : 50.0 / std::max(100 - contrast, 1);
  const double offset = (brightness - 50) * 255.0 / 50.0;
  for (int v = 0; v < 256; ++v) {
    const double c = 128.0 + (v - 128.0) * factor + offset;
    table_[v] = static_cast<std::uint8_t>(std::clamp(std::lround(c), 0L, 255L));
  }
  neutral_ = !grey && contrast == 50 && brightness == 50 && alpha_ == 255;
}

}  // namespace cv::raster
