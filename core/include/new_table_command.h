// File > New Table (101): how the new table is shown, its columns (new, or those of an open
// table), the file, then the Create Table statement; the table is browsed, mapped in a new
// window or added to the front map, editable there.
#pragma once

namespace cv {

// The view word of the New Table dialog.
enum NewTableView : int { kNewTableBrowse = 1, kNewTableNewMap = 2, kNewTableAddToMap = 16 };
int RunNewTableCommand();
void InstallNewTableCommand();

}  // namespace cv
