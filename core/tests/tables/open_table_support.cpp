// Helpers of the open-table suites.
#include "open_table_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace cvtest {

namespace fs = std::filesystem;

void CloseEverything() {
  cv::CloseAllTables();
  cv::ClearDeferredStatements();
  cv::ClearErrors();
}

// Handles run from kVFileFirstHandle for VFileTableSize() slots, and a slot counts only when its
// entry exists and carries kVFileInUse. Callers compare two counts, so files that were open
// beforehand do not disturb the check.
int OpenFileHandles() {
  int n = 0;
  for (int h = cv::kVFileFirstHandle; h < cv::kVFileFirstHandle + cv::VFileTableSize(); ++h) {
    cv::VFileEntry *e = cv::VFileEntryOf(h);
    if (e && (e->flags & cv::kVFileInUse)) ++n;
  }
  return n;
}

}  // namespace cvtest
