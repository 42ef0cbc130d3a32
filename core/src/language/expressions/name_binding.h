// Names in expressions: variables, found while an expression is compiled, and tables and
// columns, bound afterwards by rewriting the name tokens of compiled code.
//
// Statement-level variables (Dim in typed statements and statement files) live in one
// store: a table of names and a parallel array of Values. Program variables belong to
// the running program, which installs its hooks. Tables and columns are reached through
// the table engine's binding hooks.
#pragma once

#include <cstdint>

#include "language/expressions/expression.h"
#include "foundation/memory_handle.h"
#include "foundation/value.h"

namespace cv {

// A variable passed by reference (tag 30 on the value stack and in argument lists).
struct ValueReference {
  Value *array;
  std::uint16_t index;
};
void MakeReferenceValue(Value *v, Value *array, std::uint16_t index);
int ReadReferenceValue(const Value *v, ValueReference *out);
// Follows reference values from array[index] to the slot they name.
Value *FollowVariableReference(Value *array, std::uint16_t index, Value **arrayOut,
                               std::uint16_t *indexOut);

// ---- Statement-level variables -----------------------------------------------------------------
constexpr int kVariableNameSize = 33;   // 32 characters and the terminator

// Declares a variable (Dim): a new one is added with the Value made empty of its tag
// (Char empty, numbers 0, ...); an existing name is given its index unchanged. 1 on
// success, 0 with the allocation's message posted.
int DeclareStatementVariable(const char *name, unsigned tag, std::uint16_t *index);
int StatementVariableCount();
Value *StatementVariableValues();
// The slot now holding the variable a token names by its slot and serial number (the
// variable may have moved when another was removed); -1 when it is gone.
int FindStatementVariableSlot(std::uint16_t index, std::uint32_t serial);
const char *StatementVariableName(int index);
void FreeStatementVariables();
// Undim: frees the variable's value and moves the last variable into its slot, so the
// indices stay dense (the moved variable's index changes; no other does). When the last
// one goes, both arrays are freed. 0 for an index past the end.
int RemoveStatementVariable(std::uint16_t index);
// 240 and the index when the name is a statement-level variable (case-insensitively, in
// order), else 0.
int LookupVariable(const char *name, std::uint16_t *index);
// Whether a statement may use the name as a statement-level variable: in compile mode as
// the statements checked so far leave the store, otherwise as the store holds it.
bool NamesStatementVariable(const char *name);

// Appends a variable token (kind 240, 225, 242 or 243) with the current program's
// identity, or the variable's text as a kind-24 name when its value is an alias.
int EmitVariableReference(ExpressionBuffer *buffer, std::uint8_t kind, std::uint16_t index,
                          Value *array, std::uint8_t access);

// Statement handlers' variable targets (Fetch Into, Input #, ...): the current token is
// the word before the variable. Run mode 0 reads a statement-level variable (580 when
// the name is none); run mode 2 asks the program runtime (686 when it fails).
int ParseVariableRef(Value **array, Value **slot, std::uint16_t *index, int lastSubscriptOpen);
// Stores a value: mode 235 converts to the slot's type, any other replaces the slot by a
// copy. A program's global (243) notifies the program runtime's advise hook.
int AssignVariableValue(Value *array, std::uint16_t index, void *programContext, int mode,
                        int kind, const Value *value);

// ---- Program variables ------------------------------------------------------------------------
struct ProgramVariableHooks {
  void *(*currentProgram)() = nullptr;   // identity stored in variable tokens
  // Run mode 2: reads a variable item from the code stream (kind and access byte
  // included) and gives its containing array, slot and index.
  int (*parseVariableItem)(Value **array, Value **slot, std::uint16_t *index,
                           int lastSubscriptOpen) = nullptr;
  // After a program global changed (DDE advise links).
  void (*globalChanged)(void *programContext, std::uint16_t index) = nullptr;
};
void SetProgramVariableHooks(const ProgramVariableHooks &hooks);
const ProgramVariableHooks &GetProgramVariableHooks();

// ---- Tables and columns ---------------------------------------------------------------------------
constexpr std::uint8_t kObjectColumn = 255;
constexpr std::uint8_t kRowIdColumn = 254;
constexpr int kMaxBoundNameLength = 42;

// What the table engine answers for a name.
struct ResolvedColumn {
  void *table;                 // the table (object column: the one holding the objects)
  std::uint8_t column;         // 0-based column, kObjectColumn or kRowIdColumn
  const ExpressionCode *code;  // the column's own compiled code (ordinary columns)
  // The table keeps a current row of its own that its storages need not hold (a query
  // over the storages of its base tables), and no table is being gone through: the name
  // reads the table's own current row (kOperandOwnRowColumn), not whichever row another
  // table last left in the shared storages (its object: that of the table's own row).
  bool ownRow;
};

struct TableBindingHooks {
  // The open table with that alias, or null.
  void *(*findOpenTable)(const char *alias) = nullptr;
  // A qualified name alias.column names the table with that alias among the given
  // tables (all open tables when count is 0); a bare name is searched in the given
  // tables in order; "COLn", "Obj", "Object" and "RowID" are understood. 1 when found.
  int (*resolveColumn)(int count, void *const *tables, const char *name,
                       ResolvedColumn *out) = nullptr;
  // Current values: kind 26 (storage, column), kind 25 (computed source, column).
  int (*readColumnValue)(void *storage, std::uint8_t column, Value *out) = nullptr;
  int (*readSourceColumnValue)(void *source, std::uint8_t column, Value *out) = nullptr;
  // Kind 35: the table's current row number.
  std::int32_t (*currentRowId)(void *table) = nullptr;
  // Kind 38: a column (kRowIdColumn, kObjectColumn) of the table at its own current row.
  int (*readOwnRowValue)(void *table, std::uint8_t column, Value *out) = nullptr;
};
void SetTableBindingHooks(const TableBindingHooks &hooks);
const TableBindingHooks &GetTableBindingHooks();

// Rewrites the kind-24 names of the code into column, object and row references of the
// tables given (count 0: none), or replaces the block when a column defined by an
// expression is spliced in. 414 for a name that is neither alias nor column.
int ResolveExpressionNames(int count, void *const *tables, MemHandle *code);
// The same, with each column the engine answered handed to redirect first, which may
// make it another (an ordinary column whose code is one stored column) or fail the
// binding (0, its message posted). A statement that reads two tables over one storage
// at two rows binds the names of one of them to a copy of its row this way.
using ColumnRedirect = int (*)(void *context, ResolvedColumn *column);
int ResolveExpressionNamesRedirected(int count, void *const *tables, MemHandle *code,
                                     ColumnRedirect redirect, void *context);

}  // namespace cv
