#include "query_support.h"

#include "deferred_statements.h"
#include "error_stack.h"
#include "interpreter.h"
#include "open_tables.h"
#include "queries.h"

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
