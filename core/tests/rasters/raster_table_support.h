// Helpers of the raster table suites: statements, errors, and a .TAB's raster section read
// and written again without opening its image.
#pragma once

#include <string>

#include "statement_support.h"

namespace cv {
struct RasterTableRecord;
}

namespace cvtest {

// The value an expression prints ("error n" when it fails).
std::string RasterEval(const std::string &expression);
unsigned RasterErrorId();
// Reads the .TAB (its raster section into a record) and writes the definition again to
// out; the text written, or "" when the .TAB did not read. record (when given) gets a copy
// of the display settings and set-up flags read.
struct ReadRasterFacts {
  int read = 0;
  unsigned flags = 0;
  int count = 0;
  int kind = -1;
  int brightness = 0, contrast = 0, grey = 0, transparency = 0, pixelRequest = 0, pixelPosition = 0,
      colourSet = 0, alpha = 0;
  unsigned colour = 0;
  std::string firstLabel;
  double firstMapX = 0, firstDisplayX = 0;
};
std::string RewriteRasterTab(const std::string &tab, const std::string &out, ReadRasterFacts *facts = nullptr);

}  // namespace cvtest
