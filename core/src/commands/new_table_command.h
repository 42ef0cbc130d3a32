// File > New Table (101): how the new table is shown, its columns (new, or those of an open
// table), the file, then the Create Table statement; the table is browsed, mapped in a new
// window or added to the front map, editable there.
#pragma once

namespace cv {

// The view word of the New Table dialog.
enum NewTableView : int { kNewTableBrowse = 1, kNewTableNewMap = 2, kNewTableAddToMap = 16 };
int RunNewTableCommand();
// The "(New table)" target of the object-processing pickers: a new empty table with the
// columns and the coordinate system of source, at the file the save dialog gives. 1 with
// *made open; 0 when the user cancelled or the table could not be made (posted).
struct TableRecord;
int MakeTableShapedLike(TableRecord *source, TableRecord **made);
void InstallNewTableCommand();

}  // namespace cv
