#include "query_support.h"

#include "deferred_statements.h"
#include "error_stack.h"
#include "interpreter.h"
#include "open_tables.h"
#include "queries.h"

namespace qtest {

void CloseEverything() {
  cv::ClearSelection();
  cv::CloseAllTables();
  cv::ClearDeferredStatements();
  cv::ClearErrors();
}

}  // namespace qtest
