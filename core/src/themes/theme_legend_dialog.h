// The theme legend settings dialog: the legend's title and subtitle with their fonts, the
// font of the range labels, each range's label and whether it shows, and whether the
// legend shows record counts. It works on a copy of the theme: OK puts the copy in the
// theme's place, Cancel leaves the theme as it was.
#pragma once

#include <string>

namespace cv {

struct ThemeRecord;

// 1 when OK stored the edited legend into the theme; 0 cancelled (or no copy could be
// made), the theme unchanged. showFrameOption offers the "legend displayed" check box.
int RunThemeLegendDialog(ThemeRecord *theme, bool showFrameOption);

// The record count the dialog shows for a range: "1 record" or "n records" by that
// range's own count.
std::string LegendCountText(const ThemeRecord *theme, int bin);

}  // namespace cv
