// The range scan's own state (private to the themes folder).
#pragma once

#include <vector>

#include "theme_record.h"

namespace cv {

struct ThemeScan {
  std::vector<double> values;   // the qualifying values, ascending
};

}  // namespace cv
