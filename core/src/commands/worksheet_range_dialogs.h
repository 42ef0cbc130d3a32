// The range dialogs of worksheets: which cells of a Lotus file or an Excel workbook become
// a table (a sheet whole, a named range, or another range typed and checked against the
// file) and whether their first row names the columns.
#pragma once

#include <string>

#include "tables/table_record.h"

namespace cv {

// fileKind: kFileTypeLotus or kFileTypeExcel. Reads the file (its message posted when it
// cannot), runs the range dialog and gives the range text ("" for the whole sheet) and the
// titles choice; 1 after OK, 0 when cancelled or unreadable.
int AskWorksheetRange(const char *dataPath, int fileKind, std::string *range, bool *titles);

// The columns an Excel range registered with Interactive found, in the column definition
// dialog (2670); 1 after OK with the columns changed in place, 0 when cancelled.
int ReviewWorksheetColumns(FieldDef *columns, int count);
// A registered table's range is gone from its file: asks (567 or 568, OK or Cancel) and
// then runs the range dialog over the file. 1 with the range and titles chosen.
int ChooseGoneWorksheetRange(const char *dataPath, int sourceKind, const char *range, std::string *chosen,
                             bool *titles);
// Installs both as the worksheet sources' questions (the commands layer's hooks).
void InstallWorksheetQuestions();

}  // namespace cv
