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

enum InterchangeImportMessage : unsigned {
  kMsgImportKeyTooLong = 402,          // the unique columns' key is 256 bytes or more
  kMsgImportRowsFailed = 53000,        // ^0 rows taken in, ^1 the table
  kMsgImportTargetOpen = 53001,        // ^0 the target path
};

// Reads source (.cvf) and makes the table at targetTab (a .TAB path). Files already at
// the target names are replaced only when overwrite is set (the statement has checked
// the .TAB itself). *rowsIn (may be null) receives the rows taken in. 1 on success; a
// failure in the rows keeps the rows taken in, saved, and is a failure (53000 tells how
// many came in).
int ImportInterchangeFile(const char *source, const char *targetTab, int overwrite,
                          std::int32_t *rowsIn);

// The two table names of a split import from the base name: "1" and "2" appended to a
// name shorter than 8 characters, else its last character replaced ("a"/"b" when it is
// "1" or "2", else "1"/"2"); with rename, upper case for the first three characters and
// lower case after them.
void InterchangeSplitNames(const char *base, int rename, char *mainName, char *lookupName,
                           std::size_t size);

}  // namespace cv
