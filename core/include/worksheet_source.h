// The worksheet table sources (kinds 2 Lotus and 4 Excel): read-only tables over a range
// of a worksheet. Installed by the table layer's hooks.
#pragma once

#include "table_record.h"

namespace cv {

enum WorksheetMessage : unsigned {
  kMsgWorksheetNoMemory = 304,
  kMsgWorksheetUnreadable = 521,       // ^0 the file
  kMsgWorksheetNotOpened = 523,        // ^0 the file
  kMsgWorksheetRangeNotFound = 528,    // ^0 the range text
  kMsgWorksheetRangeTooWide = 529,     // ^0 the range text
  kMsgWorksheetColumnsDiffer = 530,    // ^0 the range text, ^1 its columns now
  kMsgWorksheetRangeInvalid = 732,     // ^0 the range text
  kMsgWorksheetProtected = 876,        // ^0 the file
};
constexpr unsigned kResWorksheetWholeSheet = 44560;  // the range shown when none was given

// The table version a table made from the source gets: 450 for a BIFF8 workbook, else 300.
int WorksheetTableVersion(const TableSource *source);
void InstallWorksheetSources();

}  // namespace cv
