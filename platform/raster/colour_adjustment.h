// The display adjustments of the raster engine: grey-scale, contrast, brightness and alpha
// applied to a drawn pixel (the formula is the one of CvRasterDrawRequest).
#pragma once

#include <cstdint>

namespace cv::raster {

class ColourAdjustment {
 public:
  // contrast and brightness 0..100 (50 neutral, clamped); alpha 0..255. A grid's cells go
  // through the grids' own table instead: contrast 100 makes every channel 255; else each
  // channel v becomes truncate (v * tan (contrast * 0.015708)) + (brightness - 50) * 256 / 50
  // (integer division), clamped to 0..255; its grey is 0.3 R + 0.59 G + 0.11 B rounded to
  // the nearest, halves to even.
  ColourAdjustment(bool grey, int contrast, int brightness, int alpha, bool grid = false);
  bool Neutral() const { return neutral_; }
  // One 0xAARRGGBB pixel adjusted.
  std::uint32_t Apply(std::uint32_t argb) const {
    std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (grey_ && grid_) {
      r = g = b = static_cast<std::uint32_t>(GridGrey(r, g, b));
    } else if (grey_) {
      r = g = b = (299 * r + 587 * g + 114 * b + 500) / 1000;
    }
    const std::uint32_t a = alpha_ == 255 ? argb >> 24 : ((argb >> 24) * alpha_ + 127) / 255;
    return (a << 24) | (std::uint32_t{table_[r]} << 16) | (std::uint32_t{table_[g]} << 8) | table_[b];
  }

 private:
  static int GridGrey(std::uint32_t r, std::uint32_t g, std::uint32_t b);
  bool grey_;
  bool grid_;
  std::uint32_t alpha_;
  bool neutral_;
  std::uint8_t table_[256];
};

}  // namespace cv::raster
