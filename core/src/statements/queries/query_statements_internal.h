// What the query statements share among themselves.
#pragma once

#include <vector>

#include "tables/table_record.h"

namespace cv {

// Parses the Select statement at the current token and, with create set, runs it.
// A subquery's result is registered but neither selected nor discarded when empty; it is
// given back in *result. With a view name the statement is the Select of Create View:
// the condition is required and the result takes the name without being selected.
// A subquery that names tables of the Selects around it is not run here: its parts are
// given back in *correlated (when asked for) and run by RunCorrelatedSelect for each row
// of the statement around it.
struct SelectParts;
int ParseAndRunSelect(int create, int subquery, TableRecord **result, const char *viewName,
                      SelectParts **correlated);
// A correlated subquery's query built and run with the outer tables' current rows; the
// result is registered, hidden (null on failure, with a message).
TableRecord *RunCorrelatedSelect(SelectParts *parts);
void FreeCorrelatedSelect(SelectParts *parts);
const std::vector<TableRecord *> &CorrelatedSources(const SelectParts *parts);
const std::vector<TableRecord *> &CorrelatedOuterTables(const SelectParts *parts);
int CorrelatedColumnCount(const SelectParts *parts);
// Aggregates without Group By: an empty result still has one value (Count 0).
bool CorrelatedIsPlainAggregate(const SelectParts *parts);
int RunSelectStatement(int argument);
int RunCreateViewStatement(int argument);

// Subqueries: the Select statements handled now (nesting depth), the results made by
// subqueries of the statement being handled (closed when it ends), and the hooks the
// expression compiler and evaluator call.
int SelectDepth();
void EnterSelect();
void LeaveSelect();
void InstallSubqueryHooks();
// The table engine's hooks that open saved queries (.TAB files naming a query file).
void InstallSavedQueryOpening();

}  // namespace cv
