// How large a band's blocks may be, shared by the raster and grid engines: GDAL allocates a
// block whole at its first read (again at each read when the read fails), so a header that
// declares blocks far larger than its raster (a damaged file) would cost that memory for a
// few cells. A block of more than 16 MB must lie within the raster's columns and rows; none
// may pass the engine's own ceiling.
#pragma once

#include <cstdint>

namespace cv::raster_blocks {

inline constexpr std::int64_t kSmallBlockBytes = std::int64_t{16} << 20;

inline bool BlockFitsRaster(std::int64_t blockColumns, std::int64_t blockRows, std::int64_t cellBytes,
                            std::int64_t columns, std::int64_t rows, std::int64_t largestBytes) {
  if (blockColumns <= 0 || blockRows <= 0 || cellBytes <= 0) return false;
  if (blockColumns > largestBytes || blockRows > largestBytes) return false;
  const std::int64_t bytes = blockColumns * blockRows * cellBytes;
  if (bytes > largestBytes) return false;
  return bytes <= kSmallBlockBytes || (blockColumns <= columns && blockRows <= rows);
}

}  // namespace cv::raster_blocks
