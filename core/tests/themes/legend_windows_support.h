// The cartographic legend windows open, as the legend tests look for them.
#pragma once

#include <vector>

#include "platform/framework/framework.h"

namespace themetest {

// Every open cartographic legend window, in the window list's order.
std::vector<cv::FwObject> CartLegendWindows();

}  // namespace themetest
