// The statements of a workspace that come after the Open Table statements: the columns
// Add Column added to open tables, and the query tables as the Select statements that
// made them. Both are composed from the live records while the workspace is written.
#pragma once

#include <string>
#include <vector>

#include "tables/table_record.h"

namespace cv {

// What the exit workspace leaves out because it uses a column the workspace cannot add
// again: the words of the warning's list.
enum ExitWorkspaceLeftOutText : unsigned {
  kTextLeftOutQuery = 50541,         // ^0 query table
  kTextLeftOutWindow = 50542,        // ^0 window title
  kTextLeftOutLayer = 50543,         // ^0 table, ^1 window title
  kTextLeftOutTheme = 50544,         // ^0 table, ^1 window title
  kTextLeftOutLabels = 50545,        // ^0 table, ^1 window title
  kTextLeftOutListJoin = 50546,      // ^0 the list so far, ^1 the next entry
};

// While the exit workspace is written, the columns it leaves out and everything left out
// with them: the queries whose Select names such a column (or reads a query left out),
// and, through the writers of the windows, the windows, layers, themes and labels that
// show them or name them. A workspace saved by a statement refuses instead and keeps none
// of this. Begin empties the record; End posts the list (one warning; post 0: a workspace
// that failed says nothing of it) and empties it.
void BeginExitWorkspaceLeftOut();
void EndExitWorkspaceLeftOut(int post);
// The table is a query the exit workspace leaves out.
int IsLeftOutOfExitWorkspace(const TableRecord *table);
// The text (a statement or an expression of a window on the table) names a column the
// exit workspace leaves out: a column of the table or of a table it was selected from.
// Quoted texts are not names; a name counts bare or after its table's name and a dot.
int NamesLeftOutColumn(const TableRecord *table, const std::string &text);
// One more entry of the list (a text of ExitWorkspaceLeftOutText, filled).
void NoteLeftOutOfExitWorkspace(unsigned textId, const char *arg0, const char *arg1 = nullptr);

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
