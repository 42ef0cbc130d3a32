// Red, green and blue packed into a colour number (0x00RRGGBB).
#include "rasters/raster_images.h"

namespace cv {

std::uint32_t RgbToColor(int red, int green, int blue) {
  return (static_cast<std::uint32_t>(red & 0xFF) << 16) | (static_cast<std::uint32_t>(green & 0xFF) << 8) |
         static_cast<std::uint32_t>(blue & 0xFF);
}

std::uint32_t RgbBytesToColor(const std::uint8_t rgb[3]) { return RgbToColor(rgb[0], rgb[1], rgb[2]); }

std::uint32_t PackRgbBytes(const std::uint8_t rgb[3]) { return RgbToColor(rgb[0], rgb[1], rgb[2]); }

}  // namespace cv
