// The range scan's own state (private to the themes folder).
#pragma once

#include <vector>

#include "themes/theme_record.h"

namespace cv {

struct ThemeScan {
  std::vector<double> values;    // range numbers of the rows that take part, ascending
  std::vector<double> weights;   // each one's quantile weight
  double totalWeight = 0;        // quantile weights over every row of the table
  unsigned tag = 0;              // the expression's type
};

}  // namespace cv
