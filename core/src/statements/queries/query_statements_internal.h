// What the query statements share among themselves.
#pragma once

#include "table_record.h"

namespace cv {

// Parses the Select statement at the current token and, with create set, runs it.
// A subquery's result is registered but neither selected nor discarded when empty; it is
// given back in *result. With a view name the statement is the Select of Create View:
// the condition is required and the result takes the name without being selected.
int ParseAndRunSelect(int create, int subquery, TableRecord **result, const char *viewName);
int RunSelectStatement(int argument);
int RunCreateViewStatement(int argument);

// Subqueries: the Select statements handled now (nesting depth), the results made by
// subqueries of the statement being handled (closed when it ends), and the hooks the
// expression compiler and evaluator call.
int SelectDepth();
void EnterSelect();
void LeaveSelect();
void InstallSubqueryHooks();

}  // namespace cv
