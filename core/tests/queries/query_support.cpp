#include "query_support.h"

#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "queries/queries.h"

namespace qtest {

int RunText(const std::string &statement) { return cv::RunStatementQuiet(statement.c_str(), 0); }

std::string FirstErrorText() {
  char buffer[2048] = "";
  if (!cv::GetLastErrorCode()) return "";
  cv::FetchErrorText(1, buffer, sizeof buffer);
  return buffer;
}

void CloseEverything() {
  cv::ClearSelection();
  cv::CloseAllTables();
  cv::ClearDeferredStatements();
  cv::ClearErrors();
}

}  // namespace qtest
