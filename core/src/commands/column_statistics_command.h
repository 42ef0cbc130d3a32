// The Calculate Statistics command (a table and a numeric column chosen in a dialog, the
// figures shown in another).
#pragma once

#include "tables/structure/column_statistics.h"

namespace cv {

// Runs the chooser and, when a column was chosen, shows its statistics; *out (optional)
// receives them. 1 when the statistics were shown.
int RunColumnStatisticsCommand(ColumnStatistics *out);

}  // namespace cv
