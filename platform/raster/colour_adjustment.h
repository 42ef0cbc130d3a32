// The display adjustments of the raster engine: grey-scale, contrast, brightness and alpha
// applied to a drawn pixel (the formula is the one of CvRasterDrawRequest).
#pragma once

#include <cstdint>

namespace cv::raster {

class ColourAdjustment {
 public:
  // contrast and brightness 0..100 (50 neutral, clamped); alpha 0..255.
  ColourAdjustment(bool grey, int contrast, int brightness, int alpha);
  bool Neutral() const { return neutral_; }
  // One 0xAARRGGBB pixel adjusted.
  std::uint32_t Apply(std::uint32_t argb) const {
    std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (grey_) r = g = b = (299 * r + 587 * g + 114 * b + 500) / 1000;
    const std::uint32_t a = alpha_ == 255 ? argb >> 24 : ((argb >> 24) * alpha_ + 127) / 255;
    return (a << 24) | (std::uint32_t{table_[r]} << 16) | (std::uint32_t{table_[g]} << 8) | table_[b];
  }

 private:
  bool grey_;
  std::uint32_t alpha_;
  bool neutral_;
  std::uint8_t table_[256];
};

}  // namespace cv::raster
