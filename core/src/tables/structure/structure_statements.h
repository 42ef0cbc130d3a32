// The statements the table-structure dialogs and commands compose and run: the column
// definitions and Type clause of a Create Table, the Alter Table that turns an edited
// column list into the table's new structure, and the Add Column / Update statements of
// the Update Column command. They never change tables themselves: what they compose runs
// through the statement interpreter like a statement a user typed.
//
// Every text that comes from a user or a file (paths, database and table names, Access
// passwords, expressions are the user's own statement text) is quoted with the shared
// quoting helper, so an embedded double quote can never end the text early. A statement
// that carries a password is run without being echoed.
#pragma once

#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "tables/table_record.h"

namespace cv {

// One column of an edited column list.
enum FieldIndexState : int {
  kIndexNone = 0,
  kIndexCreate = 1,
  kIndexDrop = 2,
  kIndexKept = 3,
  kIndexRecreate = 4,
};
constexpr int kAddedField = 255;  // source position of a column added in the dialog

struct FieldEditEntry {
  char name[32];
  int width;
  int decimals;
  int sourcePosition;  // the table's field it came from, or kAddedField
  int indexState;      // FieldIndexState
  unsigned type;       // ValueTag
};

// File-type codes of the Type clause.
enum TableFileTypeCode : int {
  kFileTypeNative = 1,
  kFileTypeNative100 = 2,
  kFileTypeDelimited = 4,
  kFileTypeNativeData = 17,
  kFileTypeDbase = 18,
  kFileTypeLotus = 20,
  kFileTypeExcel = 21,
  kFileTypeAccess = 63,
  kFileTypeShapefile = 76,
  kFileTypeCsv = 85,
};

// The type word statements use for a column type ("Char", "Decimal", ...).
const char *GetColumnTypeName(unsigned type);
// The column list of an open base table (index state 3 where the column has an index);
// *mappable whether it has objects. 0 when the table is not a base table.
int GetTableFieldList(const char *table, std::vector<FieldEditEntry> *list, int *mappable);
// "name Type[(w[,d])],..." then ")".
std::string FormatColumnDefinitions(const std::vector<FieldEditEntry> &list);
// " TYPE ..." for the file-type code and options (null: the kind's defaults).
std::string BuildTypeClause(int code, const TableOpenOptions *options);
// "Create Table name (columns) file "path" [Type ...] [Version n]", run (without echo when
// it carries a password). Returns the statement's result; *text (optional) receives the
// text with any password shown as asterisks.
int RunCreateTableFromFields(const char *path, const char *name, const std::vector<FieldEditEntry> &list,
                             int code, const TableOpenOptions *options, int version, std::string *text);

// The Alter Table statement that turns the table's fields into the edited list; empty
// when nothing differs. RunAlterTableFromEdits runs it (1 when there was nothing to run).
std::string ComposeAlterTable(const char *table, const FieldDef *fields, int count,
                              const std::vector<FieldEditEntry> &list);
int RunAlterTableFromEdits(const char *table, const std::vector<FieldEditEntry> &list);
// What the last Alter Table statement left: 1 when the user kept the table's map layers
// (the statement then changed nothing), and the rewrite's result.
int AlterTableCancelled();
int AlterTableResult();
void ClearAlterTableResult();

// "Drop Map t" when mappable is 0, else "Create Map For t CoordSys ..." in the system.
std::string ComposeMapChoice(const char *table, int mappable, const CoordSys *cs);
int ApplyTableMapChoice(const char *table, int mappable, const CoordSys *cs);
// The index boxes of an edited list against the table's columns now: "Drop Index t(c)"
// for a column with an index whose box was cleared, "Create Index On t(c)" for a column
// without one whose box is set (states 1 and 3, matched by name). RunIndexChanges runs
// them in order and stops at the first failure.
std::vector<std::string> ComposeIndexChanges(const char *table, const std::vector<FieldEditEntry> &list);
int RunIndexChanges(const char *table, const std::vector<FieldEditEntry> &list);

// The Update Column command's statements.
struct UpdateColumnChoice {
  std::string table;       // the table to update
  std::string column;      // its column
  bool newColumn;          // add the column (with type, width, decimals)
  unsigned type;
  int width, decimals;
  std::string source;      // the value-source table; empty: an expression over the table
  int aggregate;           // 0 value, or a keyword id (Sum 1288 ... Count 1292, WtAvg 1836)
  bool proportion;
  std::string value, weight;  // expressions
  int relation;            // 1 by columns, 2 within, 3 contains, 4 intersects
  std::string sourceColumn, targetColumn;  // relation 1
};
// The statements in order: an expression over the table itself is an Update (after an
// Alter Table that adds a new column); a value from another table is one Add Column.
std::vector<std::string> ComposeUpdateColumn(const UpdateColumnChoice &choice);
int RunUpdateColumn(const UpdateColumnChoice &choice);

}  // namespace cv
