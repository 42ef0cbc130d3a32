// The columns of open tables: lookup by name, "COLn", RowID and Object, the rules for new
// column names, the type texts, and the ColumnInfo entries with their compiled codes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// "COL" followed only by decimal digits, in any letter case.
bool IsColumnNumberName(const char *name, long *number) {
  // "COL12" gives 12; "COL" alone and "COL1a" are ordinary names.
  if (!name || !StringsEqualNoCaseN(name, "COL", 3)) return false;
  const char *p = name + 3;
  if (!*p) return false;
  for (const char *q = p; *q; ++q)
    if (*q < '0' || *q > '9') return false;
  if (number) *number = std::strtol(p, nullptr, 10);
  return true;
}

// Null for a type without a text here, which makes FormatColumnTypeText fail.
const char *TypeName(unsigned type) {
  unsigned id = 0;
  switch (type) {
    case kTagChar: id = kResColumnTypeChar; break;
    case kTagDecimal: id = kResColumnTypeDecimal; break;
    case kTagInteger: id = kResColumnTypeInteger; break;
    case kTagSmallInt: id = kResColumnTypeSmallInt; break;
    case kTagDate: id = kResColumnTypeDate; break;
    case kTagLogical: id = kResColumnTypeLogical; break;
    case kTagFloat: id = kResColumnTypeFloat; break;
    case kTagMemo: id = kResColumnTypeMemo; break;
    case kTagTime: id = kResColumnTypeTime; break;
    case kTagDateTime: id = kResColumnTypeDateTime; break;
    case kTagLargeInt: id = kResColumnTypeLargeInt; break;
    default: return nullptr;
  }
  return LoadResString(id);
}

}  // namespace

// Real columns are searched before Object and RowID, so a column with such a name hides the
// pseudo-column. The result 1 does not promise an index into columns: for the pseudo-columns it is
// kColumnObject or kColumnRowId, and callers must check the range before indexing.
int FindColumn(const TableRecord *table, const char *name, int *index) {
  if (index) *index = -1;
  if (!table || !name || !*name) return 0;
  for (int i = 0; i < table->columnCount && table->columns; ++i) {
    char numbered[16];
    std::snprintf(numbered, sizeof numbered, "COL%d", i + 1);
    // Name and number are tried together for each position, so the earlier column wins: if the
    // first column is named "COL3", asking for "COL3" gives index 0, not 2. The number is compared
    // as text, so "COL03" does not find the third column.
    if (StringsEqualNoCase(table->columns[i].name, name) || StringsEqualNoCase(numbered, name)) {
      if (index) *index = i;
      return 1;
    }
  }
  if (StringsEqualNoCase(name, "Object") || StringsEqualNoCase(name, "Obj")) {
    // Without an object member the name Object finds nothing.
    if (table->objectMember == 0) return 0;
    if (index) *index = kColumnObject;
    return 1;
  }
  if (StringsEqualNoCase(name, "RowID")) {
    if (index) *index = kColumnRowId;
    return 1;
  }
  return 0;
}

// CheckNewColumnName does not refuse these names; MakeColumnName avoids them by writing the
// column's number instead.
int IsReservedColumnName(const char *name) {
  if (!name) return 0;
  static const unsigned kReserved[] = {kKwSum, kKwMin, kKwMax, kKwAvg, kKwCount, kKwWtavg,
                                       kKwDriveunit, kKwDrivevalue};
  for (unsigned id : kReserved)
    if (StringsEqualNoCase(name, KeywordText(id))) return 1;
  return 0;
}

namespace {

// Names that stand for something else where a column is named: COLn, the object, the row.
bool NamesSomethingElse(const char *name) {
  return IsColumnNumberName(name, nullptr) || StringsEqualNoCase(name, "Object") ||
         StringsEqualNoCase(name, "Obj") || StringsEqualNoCase(name, "RowID");
}

}  // namespace

int CheckNewColumnName(const char *name) {
  if (!name || !IsValidName(name)) {
    PostError(4, kMsgBadColumnName, name ? name : "", nullptr);
    return 0;
  }
  if (NamesSomethingElse(name)) {
    PostError(4, kMsgReservedColumnName, name, nullptr);
    return 0;
  }
  return 1;
}

// The same test as CheckNewColumnName, for callers that want no error posted.
int IsUsableNewColumnName(const char *name) {
  return name && IsValidName(name) && !NamesSomethingElse(name) ? 1 : 0;
}

// Changes the name in place until it can name a new column, then makes it unique in nameList and
// adds it there, so that calls with the same list give different names. Without a list no
// uniqueness is sought.
void MakeValidColumnName(char name[kTableNameSize], MemHandle *nameList) {
  if (!name) return;
  ErrorStack *stack = GetErrorStack();
  int before = stack ? stack->entryCount : 0;
  if (!CheckNewColumnName(name)) {
    // Only the errors of this check go.
    if (stack && stack->entryCount > before) ClearErrors();
    if (!IsValidName(name)) {
      char work[kTableNameSize + 1];
      strcpyn(work, name[0] ? name : "_", sizeof work);
      MakeValidName(work);
      strcpyn(name, work, kTableNameSize);
    }
    // A valid name can still be taken by a pseudo-column or a column number; the underscore frees
    // it, so "RowID" becomes "_RowID" and "COL3" becomes "_COL3".
    if (!CheckNewColumnName(name)) {
      if (stack && stack->entryCount > before) ClearErrors();
      char work[kTableNameSize + 1];
      std::snprintf(work, sizeof work, "_%s", name);
      strcpyn(name, work, kTableNameSize);
    }
  }
  if (!nameList) return;
  if (NameListFind(nameList, name, nullptr, 0)) {
    char prefix[kTableNameSize];
    strcpyn(prefix, name, kTableNameCut + 1);
    // Each try starts from the same shortened prefix, so numbers do not pile up: a second and
    // third "Name" become "Name_2" and "Name_3".
    for (unsigned n = 2;; ++n) {
      char candidate[kTableNameSize + 16];
      std::snprintf(candidate, sizeof candidate, "%s_%u", prefix, n);
      if (!NameListFind(nameList, candidate, nullptr, 0)) {
        strcpyn(name, candidate, kTableNameSize);
        break;
      }
    }
  }
  NameListAdd(nameList, name, nullptr, 0, 0);
}

// Writes a name that leads back to this column when used in an expression: its own where that is
// possible, else its number. A third column named "RowID" gives "COL3". A column out of range
// leaves the text empty.
void MakeColumnName(const TableRecord *table, int column, char *name, int size) {
  if (!name || size <= 0) return;
  name[0] = 0;
  if (!table || column < 0 || column >= table->columnCount || !table->columns) return;
  const char *own = table->columns[column].name;
  // A name the pseudo-columns or the column numbers take (a result column "RowID") would
  // name them, not this column.
  const bool pseudo = IsColumnNumberName(own, nullptr) || StringsEqualNoCase(own, "Object") ||
                      StringsEqualNoCase(own, "Obj") || StringsEqualNoCase(own, "RowID");
  if (IsValidName(own) && !IsReservedColumnName(own) && !pseudo) {
    strcpyn(name, own, static_cast<std::size_t>(size));
  } else {
    std::snprintf(name, static_cast<std::size_t>(size), "COL%d", column + 1);
  }
}

int FindQueryColumn(const TableRecord *table, const char *name, char *out, int size) {
  int index = -1;
  // The range test turns away Object and RowID, which FindColumn finds but which have no entry in
  // columns.
  if (!FindColumn(table, name, &index) || index < 0 || index >= table->columnCount) return 0;
  MakeColumnName(table, index, out, size);
  return 1;
}

// Finds a column by what it computes: the first one whose compiled code equals the given code.
// Columns without code are passed over.
int FindColumnNameForExpression(const TableRecord *table, const void *code, char *out,
                                int size) {
  if (!table || !code || !table->columns) return 0;
  for (int i = 0; i < table->columnCount; ++i) {
    if (table->columns[i].code && MatchBlocks(table->columns[i].code, code)) {
      MakeColumnName(table, i, out, size);
      return 1;
    }
  }
  return 0;
}

// With a list of tables only those are searched, and a name without a prefix goes to the first
// table that has it. Without a list the prefix is required and names an open table. The text must
// be writable, since it is cut at its first dot during the search.
int ResolveColumnReference(int tableCount, TableRecord *const *tables, char *text,
                           TableRecord **table, int *index) {
  if (table) *table = nullptr;
  if (index) *index = -1;
  if (!text || !*text) return 0;
  char *dot = FindChar(text, '.');
  const char *prefix = nullptr;
  const char *column = text;
  if (dot) {
    *dot = 0;
    prefix = text;
    column = dot + 1;
  }
  int found = 0;
  if (tableCount > 0 && tables) {
    for (int i = 0; i < tableCount && !found; ++i) {
      TableRecord *t = tables[i];
      if (!t || (prefix && !StringsEqualNoCase(t->name, prefix))) continue;
      int c = -1;
      if (FindColumn(t, column, &c)) {
        if (table) *table = t;
        if (index) *index = c;
        found = 1;
      }
    }
  } else if (prefix) {
    TableRecord *t = FindTable(prefix);
    int c = -1;
    if (t && FindColumn(t, column, &c)) {
      if (table) *table = t;
      if (index) *index = c;
      found = 1;
    }
  }
  // Puts the caller's text back as it was, found or not; this is why the searches above set found
  // instead of returning.
  if (dot) *dot = '.';
  return found;
}

int FormatColumnTypeText(unsigned type, int width, int decimals, char *text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  const char *name = TypeName(type);
  if (!name) return 0;
  if (type == kTagChar)
    std::snprintf(text, static_cast<std::size_t>(size), "%s (%d)", name, width);
  else if (type == kTagDecimal)
    std::snprintf(text, static_cast<std::size_t>(size), "%s (%d, %d)", name, width, decimals);
  else
    strcpyn(text, name, static_cast<std::size_t>(size));
  return 1;
}

// Strings and decimals keep the field's width; the other listed types get a fixed one whatever the
// field says. Memo gives 0, so the display width of such a column comes from its name alone.
int ColumnWidthForType(unsigned type, int fieldWidth) {
  switch (type) {
    case kTagChar:
    case kTagDecimal:
    case kTagBorrowedString:
    case kTagAlias:
    case kTagBorrowedAlias:
      return fieldWidth;
    case kTagInteger: return 11;
    case kTagSmallInt: return 6;
    case kTagDate: return 10;
    case kTagLogical: return 1;
    case kTagFloat: return 11;
    case kTagMemo: return 0;
    case kTagTime: return 12;
    case kTagDateTime: return 22;
    case kTagLargeInt: return 20;
    default: return fieldWidth;
  }
}

// Takes the larger of the width and the name's length, and halves what exceeds 12: width 30 with a
// 10-letter name gives 30 - 9 = 21. Name and width must be set before the call.
void SetColumnDisplayWidth(ColumnInfo *column) {
  if (!column) return;
  int w = column->width;
  int n = static_cast<int>(std::strlen(column->name));
  if (n > w) w = n;
  if (w > 12) w -= (w - 12) / 2;
  if (w > 255) w = 255;
  column->displayWidth = static_cast<std::uint8_t>(w);
}

// The column must not own code when it comes in, since clearing it drops the pointer without
// freeing the block. On success it owns the new code, which FreeExpressionColumn or
// RemoveColumnInfo frees.
int InitColumnFromField(ColumnInfo *column, const TableRecord *record, TableStorage *storage,
                        const FieldDef *field, int index) {
  if (!column || !field) return 0;
  std::memset(column, 0, sizeof *column);
  strcpyn(column->name, field->name, sizeof column->name);
  column->type = static_cast<std::uint8_t>(field->type);
  column->decimals = static_cast<std::int8_t>(field->decimals);
  column->editable = (record && !(record->access & kAccessNoRowEdit) && !field->readOnly) ? 1 : 0;
  int width = ColumnWidthForType(field->type, field->width);
  // The width is stored in one byte, so it is held to 0 to 255 instead of wrapping round.
  column->width = static_cast<std::uint8_t>(width < 0 ? 0 : (width > 255 ? 255 : width));
  SetColumnDisplayWidth(column);
  // The column's code reads the storage's field: a stored-column reference.
  MemHandle code = nullptr;
  if (!MakeColumnExpression(&code, storage, static_cast<std::uint8_t>(index))) return 0;
  static_cast<std::uint8_t *>(code)[1] = kOperandColumn;
  column->code = code;
  return 1;
}

// The old content of out is overwritten, not freed. After a success the caller frees the value, as
// the two functions below do.
int EvaluateColumnExpression(const ColumnInfo *column, Value *out) {
  if (!column || !out) return 0;
  *out = Value{};
  return EvaluateExpression(static_cast<const ExpressionCode *>(column->code), out);
}

int EvaluateColumnAsNumber(const ColumnInfo *column, double *out) {
  Value v{};
  if (!EvaluateColumnExpression(column, &v)) return 0;
  int ok = ValueToDouble(&v, out);
  // Freed whether or not the conversion worked, because the evaluation has already filled it.
  FreeValue(&v);
  return ok;
}

int FormatColumnValueEx(const ColumnInfo *column, char *text, int size, int flags) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  Value v{};
  if (!EvaluateColumnExpression(column, &v)) return 0;
  // Only a Decimal column has its own number of decimals to show; the others pass -1. A null
  // column never gets here, as the evaluation has refused it.
  int decimals = column->type == kTagDecimal ? column->decimals : -1;
  FormatValueForDisplay(&v, text, size, decimals, flags);
  FreeValue(&v);
  return 1;
}

int FormatColumnValue(const ColumnInfo *column, char *text, int size) {
  return FormatColumnValueEx(column, text, size, 1);
}

// Frees the code and clears the entry, but not the entry's own memory, which may lie inside a
// columns block.
void FreeExpressionColumn(ColumnInfo *column) {
  if (!column) return;
  ffree2(&column->code);
  std::memset(column, 0, sizeof *column);
}

int CopyColumnInfo(ColumnInfo *target, const ColumnInfo *source) {
  if (!target || !source) return 0;
  *target = *source;
  // The plain copy shares the source's code block. Clearing the pointer first means that a failed
  // duplicate leaves the target without code, not with a block that two columns would free. Code
  // the target held before is not freed here.
  target->code = nullptr;
  if (source->code) {
    target->code = DuplicateBlock(source->code);
    if (!target->code) return 0;
  }
  return 1;
}

int RemoveColumnInfo(ColumnInfo **columns, std::int32_t *count, int index) {
  if (!columns || !*columns || !count || index < 0 || index >= *count) return 0;
  ColumnInfo *c = *columns;
  ffree2(&c[index].code);
  for (int i = index; i + 1 < *count; ++i) c[i] = c[i + 1];
  // After the shift the last slot still holds the same code pointer as the one before it. With 4
  // columns and index 1, slots 2 and 3 move to 1 and 2, and slot 3 is cleared so that each block
  // has one owner.
  std::memset(&c[*count - 1], 0, sizeof(ColumnInfo));
  --*count;
  // The block keeps its size: shrinking it would only save memory.
  if (*count == 0) ffree2(columns);
  return 1;
}

}  // namespace cv
