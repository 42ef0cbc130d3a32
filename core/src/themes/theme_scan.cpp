// The transient state of a range scan: the values of the theme expression over the rows
// that take part, sorted, kept between the computation of ranges and their labels.
#include "themes/theme_scan.h"

namespace cv {

void FreeThemeScan(ThemeRecord *theme) {
  if (!theme || !theme->scan) return;
  delete theme->scan;
  theme->scan = nullptr;
}

}  // namespace cv
