// The worksheet table sources (kinds 2 Lotus and 4 Excel): read-only tables over a range
// of a worksheet. Installed by the table layer's hooks.
#pragma once

#include <string>

#include "tables/table_record.h"

namespace cv {

constexpr unsigned kResWorksheetWholeSheet = 44560;  // the range shown when none was given

// The questions a worksheet source asks through the dialogs above it (installed by the
// commands layer; without them nothing is asked):
// - reviewColumns: an Excel range registered with Interactive shows the columns it found
//   (name, type, width, decimals) for correction before the table is made; 1 after OK
//   with the columns changed in place, 0 when cancelled (the registration then fails
//   with 1825).
// - chooseGoneRange: a registered table whose range the file no longer has asks (567
//   Excel, 568 Lotus) and then lets the user choose another range of the file; 1 with
//   the range ("" the whole sheet) and the titles choice, 0 when the user declined.
struct WorksheetQuestionHooks {
  int (*reviewColumns)(FieldDef *columns, int count) = nullptr;
  int (*chooseGoneRange)(const char *dataPath, int sourceKind, const char *range, std::string *chosen,
                         bool *titles) = nullptr;
};
void SetWorksheetQuestionHooks(const WorksheetQuestionHooks &hooks);

// Before a registered worksheet table is registered again (its file changed): 1 when the
// options' range is still in the file, or when the user chose another (the options then
// hold it); 0 with the failure posted (528 when the range is gone and none was chosen).
int KeepRegisteredWorksheetRange(const char *dataPath, int kind, SourceOpenOptions *options);

// The table version a table made from the source gets: 450 for a BIFF8 workbook, else 300.
int WorksheetTableVersion(const TableSource *source);
void InstallWorksheetSources();

}  // namespace cv
