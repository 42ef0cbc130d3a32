// How a grid's cells become colours: the grid engine's colour inflections (values ascending,
// each with a colour) and display mode, and the look of cells without value.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/grid_engine/grid_engine_abi.h"

namespace cv::raster {

struct GridColouring {
  std::vector<double> values;          // ascending
  std::vector<std::uint32_t> colours;  // 0x00RRGGBB, one per value
  int mode = 0;                        // CvRasterGridDisplayMode
  bool nullTransparent = true;
  std::uint32_t nullColour = 0xFFFFFF;
  bool hasNoValue = false;
  double noValue = 0;
  bool float32 = false;                // a Float32 band: no-value compared as floats

  // Takes the display of the grid engine's raster object: its inflections (or, when it has
  // none, minimum blue to maximum red over the given range), mode and null-cell display.
  void Take(const CvGridRaster &raster, double low, double high);
  bool IsNull(double v) const;
  // 0xAARRGGBB of a cell's value (transparent, or the null colour, for a cell without one).
  std::uint32_t Argb(double v) const;
};

}  // namespace cv::raster
