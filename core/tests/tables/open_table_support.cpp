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

int RunText(const std::string &statement) { return cv::RunStatementQuiet(statement.c_str(), 0); }

std::string FirstErrorText() {
  char buffer[2048] = "";
  if (!cv::GetLastErrorCode()) return "";
  cv::FetchErrorText(1, buffer, sizeof buffer);
  return buffer;
}

void CloseEverything() {
  cv::CloseAllTables();
  cv::ClearDeferredStatements();
  cv::ClearErrors();
}

int OpenFileHandles() {
  int n = 0;
  for (int h = cv::kVFileFirstHandle; h < cv::kVFileFirstHandle + cv::VFileTableSize(); ++h) {
    cv::VFileEntry *e = cv::VFileEntryOf(h);
    if (e && (e->flags & cv::kVFileInUse)) ++n;
  }
  return n;
}

}  // namespace cvtest
