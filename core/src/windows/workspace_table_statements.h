// The statements of a workspace that come after the Open Table statements: the columns
// Add Column added to open tables, and the query tables as the Select statements that
// made them. Both are composed from the live records while the workspace is written.
#pragma once

#include <string>
#include <vector>

#include "table_record.h"

namespace cv {

enum WorkspaceTableMessage : unsigned {
  kMsgWorkspaceColumnNotWritable = 50536,  // ^0 column, ^1 table
  kMsgExitWorkspaceColumnLeftOut = 50539,  // ^0 column, ^1 table
  kMsgWorkspaceQueryNotWritable = 50537,   // ^0 table
};

// Whether the preferences keep query tables in workspaces (on unless the user turned it off).
int SaveQueriesInWorkspaces();

// While on, tables made by a saved query count as written tables (the windows that show
// them are written too). The workspace writer turns it on around its second pass.
void SetSavingQueries(int on);
int SavingQueries();

// An Add Column statement for every temporary column of the tables (only: null for all
// tables). A column whose values were computed once and whose origin is gone cannot be
// added again: 0 with 50536 posted.
int WriteDerivedColumnStatements(const std::vector<TableRecord *> *only, std::string *out);

// The Select statement of every open table made by a saved query (only: null for all),
// in the order of the table list, so that a query reading another comes after it.
int WriteQueryStatements(const std::vector<TableRecord *> *only, std::string *out);

}  // namespace cv
