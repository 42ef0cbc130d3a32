// The object statements' handlers, registered by the statements layer.
#pragma once

#include "language/expressions/name_binding.h"
#include "objects/object_processing.h"
#include "rect.h"
#include "tables/table_record.h"

namespace cv {

int RunCreateShapeStatement(int shape);
int RunSetStyleStatement(int);
int RunSetNodeStatement(int);
int RunAlterObjectStatement(int);
void InstallObjectStatements();
int RunCreateObjectAsStatement(int);
// The Group By column of Create Object As: column number + 1, or kGroupEachRow for RowID
// (Buffer and ConvexHull only); 572 for an unknown column or a pseudo-column refused.
int ParseGroupByColumn(const char *column, const TableRecord *table, std::uint16_t op, std::uint16_t *out);
int RunCreateCutterStatement(int);
int RunCreateStylesStatement(int);
// The entries of a Data clause after the keyword: the columns are those of writeTable,
// the expressions read the rows of bindTable; aggregatesAllowed 0 takes only Proportion
// as an aggregate word, kDataItemsIsogram only DriveValue and DriveUnit.
// With secondBind, bare names not of bindTable are looked for in secondBind, and each
// column a name binds to passes through redirect when given (ResolveExpressionNamesRedirected).
int ParseDataItems(TableRecord *writeTable, TableRecord *bindTable, FieldUpdateList *list,
                   int aggregatesAllowed, TableRecord *secondBind = nullptr,
                   ColumnRedirect redirect = nullptr, void *redirectContext = nullptr);
// Nearest (argument 1) and Farthest (0).
int RunNearestStatement(int nearest);
// A table named in a statement ("Selection" stands for the selection's table); posts
// 311 and answers null when it is not open or nothing is selected.
TableRecord *FindStatementTable(const char *name);

}  // namespace cv
