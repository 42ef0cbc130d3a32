// The range dialogs of worksheets: which cells of a Lotus file or an Excel workbook become
// a table (a sheet whole, a named range, or another range typed and checked against the
// file) and whether their first row names the columns.
#pragma once

#include <string>

namespace cv {

// fileKind: kFileTypeLotus or kFileTypeExcel. Reads the file (its message posted when it
// cannot), runs the range dialog and gives the range text ("" for the whole sheet) and the
// titles choice; 1 after OK, 0 when cancelled or unreadable.
int AskWorksheetRange(const char *dataPath, int fileKind, std::string *range, bool *titles);

}  // namespace cv
