/*
 * Drops the session state one query test would leave to the next.
 */
#include "query_support.h"

#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "queries/queries.h"

namespace qtest {

void CloseEverything() {
  cv::ClearSelection();
  cv::CloseAllTables();
  cv::ClearDeferredStatements();
  // Last, so any errors the steps above leave go too.
  cv::ClearErrors();
}

}  // namespace qtest
