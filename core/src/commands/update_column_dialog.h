// The Update Column command's dialog (template 6100).
//
// The user picks a table and its column to update, and where the values come from: an
// expression over the same table, or a second table whose rows are joined to the first
// (by equal column values or by their objects) and optionally aggregated (Sum, Min, Max,
// Avg, WtAvg, Count; Proportion weights by shared area). The last entry of the column list
// adds a new column. The dialog composes the statements (ComposeUpdateColumn) and runs them
// as typed statements; Cancel runs nothing.
#pragma once

#include <string>

#include "tables/table_record.h"

namespace cv {

// Column filters of the value list: numeric columns, numeric and date/time columns, any.
enum UpdateValueKind : int { kValueNumeric = 1, kValueNumericOrDate = 2, kValueAny = 3 };

// Runs the dialog. fixedTable null: the menu command (value kind 3, the last choices
// remembered for the next run); otherwise the table gets a new column from another table
// and *outColumn (when given) its name. titleId 0: the dialog's own title. 1 when the
// user confirmed and the statements ran.
int RunUpdateColumnDialog(const char *fixedTable, int valueKind, std::string *outColumn, unsigned titleId);

// "Value" (0), a keyword id (Sum 1288 ... Count 1292, WtAvg 1836), or -1; *proportion
// whether the text began with "Proportion".
int ParseAggregateChoice(const char *text, int *proportion);
// A valid name for a new column of the table, at most 31 characters, unique among its
// columns ("Proportion", the aggregate's word and as much of the expression as fits).
std::string MakeAggregateColumnName(const TableRecord *table, int aggregate, int proportion, const char *value);
// The join the dialog proposes: intersects for Proportion between mappable tables,
// else the automatic join (automatic_join.h). relation: 1 by columns (*columnA of the
// table to update, *columnB of the source), 2 within, 3 contains, 4 intersects; 0 none.
int FindDefaultJoin(TableRecord *update, TableRecord *source, int proportion, int *relation, int *columnA,
                    int *columnB);
// Forgets the menu command's remembered choices (tests; the end of the run).
void ForgetUpdateColumnChoices();

}  // namespace cv
