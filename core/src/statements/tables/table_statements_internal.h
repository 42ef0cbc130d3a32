// What the table statements share among themselves.
#pragma once

#include <cstdint>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "tables/bound_expression.h"
#include "tables/table_record.h"

namespace cv {

// Table and column names are read with ParseTableName (language/clauses/clause_parsers.h).
// The same for a name the statement gives a new table, alias or column: a word longer
// than a name holds (31 characters) is refused (71001), not cut. Names a table's own
// files give are read with ParseTableName and taken as they come.
int ParseNewTableName(char name[kTableNameSize]);
// Refuses (71001) when the current word was typed longer than a name holds; 1 otherwise.
int RefuseLongName();
// The same for a word as typed (CurrentWordAsTyped), taken before it was read; 1 when empty.
int RefuseLongWord(const std::string &typed);
// An open table whose .TAB or data file is the path (letter case ignored).
bool IsOpenAsTable(const char *path);

int RunOpenTableStatement(int argument);
int RunDefinitionStatement(int argument);
int RunBeginMetadataStatement(int argument);
int RunMetadataStatement(int argument);
int HandleCloseTableStatement(int argument);
int RunCloseAllStatement(int argument);
int RunCreateIndexStatement(int argument);
int DispatchDropStatement(int argument);
int RunFetchStatement(int argument);
int RunRegisterStatement(int argument);
int RunCreateTableStatement(int argument);
int RunCreateMapStatement(int argument);
int RunDropTableOrMap(int map);
int RunRenameStatement(int argument);
int RunPackStatement(int argument);
int RunAlterTableStatement(int argument);
int RunAddColumnStatement(int argument);
// What the last Alter Table left: whether it was cancelled, and the restructure's result.
int AlterTableCancelled();
int AlterTableResult();

// An expression bound to a table's columns: tables/bound_expression.h.

// The metadata traversals still open for a program context (null: typed statements) go.
void FreeMetadataTraversals(void *context);

}  // namespace cv
