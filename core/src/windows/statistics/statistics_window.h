// The statistics window (type 15, one per process, Open Window Statistics): the current
// selection's table, how many of its rows are selected, and for every numeric column of
// that table the sum and the average of the selected rows. Closing it only hides it; while
// shown it follows the selection and the rows of its table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/style_records.h"
#include "tables/table_record.h"
#include "windows/tool_windows/tool_windows.h"

namespace cv {

struct StatisticsRecord {
  ToolWindowCommon common{};       // first: the tool windows' shared part
  std::uint32_t keepCurrent = 0;   // follow the selection even while hidden
  FontStyle font{};
  std::int32_t lineHeight = 14;
  std::int32_t rowCount = 0;       // selected rows that could be read
  TableRecord *table = nullptr;    // the selection's table the figures belong to
  std::string selectionName;
  std::vector<std::string> names;  // the numeric columns, in the table's order
  std::vector<double> sums;
  std::vector<std::int32_t> counts;  // rows whose value could be read, per column
};

// The window, made (hidden) on first use.
FwObject CreateStatisticsWindow();
StatisticsRecord *GetStatisticsRecord(FwObject window);
void ComputeStatistics(FwObject window, StatisticsRecord *record);
// The message that stands for the figures (no selection, no numeric columns); empty when
// the figures show.
std::string StatisticsMessage(const StatisticsRecord *record);
// The figures as the clipboard gets them: tab-separated lines ended by "\r\n".
std::string StatisticsText(const StatisticsRecord *record);
int CopyStatisticsToClipboard(FwObject window);

void InstallStatisticsWindow();

}  // namespace cv
