// Temporary columns: columns that Add Column ... From adds to an open base table without
// touching its files. Their values live in a column store beside the table, one value per
// row id, and the table shows each as an ordinary, read-only column: Select, Fetch, Commit
// Table As and expressions read it like any other. A static column keeps the values
// computed when it was added; a dynamic one keeps its join and expressions and is
// computed again, lazily at the next read, once the rows of its source or of its table
// have changed (edits, Rollback, Commit). The columns go when the table closes (and with
// a restructure, which closes it); Commit Table makes them real columns of the files. A
// dynamic column becomes static when its source table closes.
//
// The table's column code for a temporary column is a computed-source operand naming the
// column's record; the expression evaluator reads it through the table binding hook this
// store installs.
#pragma once

#include <cstdint>
#include <vector>

#include "queries/column_update.h"
#include "language/expressions/expression.h"
#include "tables/table_record.h"

namespace cv {

enum TemporaryColumnState : std::uint8_t {
  kTempColumnDropped = 0,
  kTempColumnStatic = 1,
  kTempColumnDynamic = 2,
};

// Adds a temporary column to the base table with the values (taken: the vector is left
// empty). With a request the column is dynamic: it keeps the request and the handles of
// its expressions (taken from *request->valueHandle and *request->weightHandle, which
// become null). 683 for a table that is not an ordinary base table, 421 for a name in use.
// 1 on success; on failure the values are freed and the table is as it was.
int AddTemporaryColumn(TableRecord *table, const char *name, unsigned type, int width,
                       int decimals, std::vector<ComputedValue> *values,
                       const ColumnUpdateRequest *dynamicRequest);

// Whether the table has temporary columns; whether column (0-based) is one.
int TableHasTemporaryColumns(const TableRecord *table);
int IsTemporaryColumn(const TableRecord *table, int column);
// The state of the table's temporary column of that name (kTempColumnDropped when none).
int TemporaryColumnState(const TableRecord *table, const char *name);

// A statement that rewrites or reopens the table's files (Alter Table, Pack, Rename, Add
// Column ... Values) would lose its temporary columns: 1 with 60003 posted when the open
// table of that name has any, else 0.
int RefuseTemporaryColumns(const char *tableName);

// Whether the compiled code reads a dynamic temporary column; its name when asked.
int ExpressionUsesDynamicColumn(const ExpressionCode *code, char *name, int size);

// Makes the table's temporary columns columns of its files (their current values saved
// with them). The table must have no unsaved edits. The table is open again under its
// name afterwards. 1 on success (also when it has none); on failure 60000 is posted and
// the columns stay temporary.
int MakeTemporaryColumnsReal(TableRecord *table);

// Fixes a dynamic column's current values (computing them first when they are stale) and
// detaches it from its source. 1 on success.
int FixTemporaryColumn(TableRecord *table, const char *name);

// What it takes to add the table's temporary column (0-based) again: its name, type and
// state, and for a dynamic one its join and expressions (request.source, value, weight,
// aggregate, proportional, match and the matched columns; the codes stay the store's).
// 0 when the column is not a temporary one.
struct TemporaryColumnOrigin {
  const char *name = nullptr;
  unsigned type = 0;
  int width = 0, decimals = 0;
  int state = kTempColumnDropped;
  ColumnUpdateRequest request{};
};
int GetTemporaryColumnOrigin(const TableRecord *table, int column, TemporaryColumnOrigin *out);

void InstallTemporaryColumnHooks();

}  // namespace cv
