// The theme legend settings dialog: the legend's title and subtitle with their fonts, the
// font of the range labels, each range's label and whether it shows, and whether the
// legend shows record counts. It works on a copy of the theme: OK puts the copy in the
// theme's place, Cancel leaves the theme as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/framework.h"
#include "render/style_records.h"

namespace cv {

struct ThemeRecord;

// The legend window choices besides a legend window: no cartographic legend, or a new one.
inline constexpr FwObject kNoCartLegend = -1;
inline constexpr FwObject kNewCartLegend = -2;

// The cartographic legend a new theme goes into, when the dialog offers it: the legend
// window (none, a new one, or one of the map's legend windows) and the border of the
// theme's frame there (pattern 1: none).
struct ThemeLegendTarget {
  FwObject map = 0;                 // the map whose legend windows are offered
  bool offerWindow = false;         // the legend window combo
  bool offerBorder = false;         // the border box and its pen
  FwObject legendWindow = kNoCartLegend;   // or kNewCartLegend, or a legend window
  PenStyle border{1, 1, 0, 0};
};

// 1 when OK stored the edited legend into the theme; 0 cancelled (or no copy could be
// made), the theme unchanged. showFrameOption offers the "legend displayed" check box.
int RunThemeLegendDialog(ThemeRecord *theme, bool showFrameOption);
// The same with the legend target offered (target may be null): OK stores the choices into
// *target, Cancel leaves it as it was.
int RunThemeLegendDialog(ThemeRecord *theme, bool showFrameOption, ThemeLegendTarget *target);

// The record count the dialog shows for a range: "1 record" or "n records" by that
// range's own count.
std::string LegendCountText(const ThemeRecord *theme, int bin);

}  // namespace cv
