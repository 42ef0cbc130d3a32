// Import of an interchange pair (.cvf/.cvd) into new native tables. The pair is read
// whole (interchange_file.h), a table with its columns is made at the target path and
// given the file's coordinate system, and every row goes in with its object. A header
// with a unique clause makes a split table: the unique columns go to a lookup table,
// the others to a main table, each with an integer key column last; the target path then
// holds a view joining the two, and the view is what stays open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cv {

// Texts of the import's progress meter, its question and its log.
enum InterchangeImportText : unsigned {
  kTextFormatInterchange = 2004,  // the format's name
  kTextImportTitle = 3050,        // ^0 the format, ^1 the table
  kTextExportTitle = 3051,        // ^0 the table
  kTextImportRows = 3052,         // ^0 rows so far
  kTextLogStart = 3057,           // ^0 the start time
  kTextLogEnd = 3058,             // ^0 the end time
  kTextLogElapsed = 3059,         // ^0 hours:minutes:seconds
  kTextLogRows = 3060,            // ^0 rows
  kTextLogTitle = 3061,           // ^0 the format
  kTextImportCaption = 55000,     // the question's caption
  kTextExportRows = 55001,        // ^0 rows so far
};

// The preference switch (general section, a 16-bit word) that asks for the import log:
// a ".RPT" file beside the source with the format, start and end times, the time taken
// and the rows imported.
constexpr int kPrefImportLog = 4;

// Reads source (.cvf) and makes the table at targetTab (a .TAB path). Without a data
// file the user is asked whether to go on (3223; no answer is Cancel), except for a file
// of one column that is not named ID. The rows go in under the progress meter; Cancel
// there removes the new tables again (the import fails, 1285). Files already at
// the target names are replaced only when overwrite is set (the statement has checked
// the .TAB itself). *rowsIn (may be null) receives the rows taken in. 1 on success; a
// failure in the rows keeps the rows taken in, saved, and is a failure (53000 tells how
// many came in); over a table Overwrite replaces, it puts that table back instead (53009).
int ImportInterchangeFile(const char *source, const char *targetTab, int overwrite,
                          std::int32_t *rowsIn);

// The two table names of a split import from the base name: "1" and "2" appended to a
// name shorter than 8 characters, else its last character replaced ("a"/"b" when it is
// "1" or "2", else "1"/"2"); with rename, upper case for the first three characters and
// lower case after them.
void InterchangeSplitNames(const char *base, int rename, char *mainName, char *lookupName,
                           std::size_t size);

}  // namespace cv
