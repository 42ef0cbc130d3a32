/*
 * Walks the window records with one cursor until it yields null, keeping the window of each
 * kWinCartLegend record.
 */
#include "legend_windows_support.h"

#include "windows/registry/window_registry.h"

namespace themetest {

std::vector<cv::FwObject> CartLegendWindows() {
  std::vector<cv::FwObject> out;
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor))
    if (r->type == cv::kWinCartLegend) out.push_back(r->window);
  return out;
}

}  // namespace themetest
