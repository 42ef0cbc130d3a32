// The query builder of a server table: the columns a user brings over (dialog 7020), up
// to four conditions on them (7040) or a SELECT of the user's own (7080), and the SELECT
// text those choices make. One server table at a time, on the user-interface thread; the
// open dialog (7001) works it and hands the text to Server Link Table or Register Table.
//
// Every name the builder writes is quoted as an identifier of the server and every value
// as one of its literals; operators and connectors come from the builder's own lists.
// The typed SELECT is the one text that is the user's SQL, and Verify runs it on the
// server without reading a row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "servers/server_layer.h"

namespace cv {

struct ServerQueryColumn {
  std::string name;
  std::uint8_t type = 0;  // the type code of the column's values (kServerType*)
  bool chosen = false;
};

struct ServerQueryCondition {
  bool used = false;
  std::string connector;  // "and"/"or": how the row joins the rows before it
  std::string column;
  std::string op;
  std::string value;      // as typed
};

constexpr int kServerQueryConditionRows = 4;

struct ServerQueryState {
  DbmsConnection *connection = nullptr;
  std::string owner;
  std::string table;
  bool loaded = false;                  // columns read from the catalog
  std::vector<ServerQueryColumn> columns;  // catalog order
  std::vector<int> order;               // the chosen columns, in SELECT order
  ServerQueryCondition conditions[kServerQueryConditionRows];
  bool haveText = false;                // queryText holds the text to use
  std::string queryText;
  std::string lastQuery;                // the last query a table was opened with
};

ServerQueryState &CurrentServerQuery();

// Makes the table the current one; a table other than the current one starts afresh.
void SetCurrentServerTable(DbmsConnection *c, const std::string &owner, const std::string &table);
// Forgets columns, choices, conditions and text (the table stays current).
void ResetServerQuery();
// Forgets the table as well (the end of a File > Open).
void ReleaseServerQuery();
// The columns of the current table from the server's catalog (once; force reads again).
bool LoadServerColumns(bool force);

void SetColumnChosen(int index, bool chosen);
bool ChooseColumnByName(const std::string &name, bool chosen);
void ChooseAllColumns(bool chosen);
// Moves the chosen column at position `at` of the SELECT list by one place (-1 up, 1 down).
bool MoveChosenColumn(int at, int step);
std::uint8_t ColumnTypeByName(const std::string &name);

// The operators a condition on a column of the type may use, and the connectors.
std::vector<std::string> ConditionOperators(std::uint8_t type);
std::vector<std::string> ConditionConnectors();
// A condition value as the server's literal for a column of the type; false with the
// error posted when it cannot be one (a number column given no number).
bool ConditionLiteral(const DbmsConnection *c, std::uint8_t type, const std::string &column,
                      const std::string &value, std::string *literal);
// The WHERE clause of the used rows ("" when none), with a leading blank.
bool BuildWhereClause(std::string *out);
// SELECT list FROM table [WHERE ...] of the current choices into queryText.
bool BuildServerSelectText();
// The text to open the table with: the typed text, or the one the choices make.
bool ServerQueryText(std::string *out);

// Runs the query on the server so that no row is read, and closes it: the server's error
// is posted when it refuses the text. *columns receives the number of result columns.
bool VerifyServerQuery(DbmsConnection *c, const std::string &query, int *columns);
// A typed SELECT without the blanks and semicolons that end it.
std::string TrimServerQuery(const std::string &text);
// The query as one line, as a statement and a table file keep it: line ends and tabs
// become blanks, and a "--" comment outside quotes is left out up to its line end (as a
// blank it would take the rest of the query with it).
std::string OneLineServerQuery(const std::string &text);

// Shows the errors posted so far to the user and clears them: a dialog that stays open
// for the user to correct the input is done with them, also when the command runs for a
// caller that keeps its errors (whose later statements would fail on them).
void ShowServerQueryErrors();

// The dialogs: columns (1 OK, -1 cancelled; the choices are then as before), conditions
// (5 OK, -1), SQL text (1 OK, -1).
int RunColumnsDialog();
int RunConditionsDialog();
int RunSqlDialog();

}  // namespace cv
