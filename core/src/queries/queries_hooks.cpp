// What the query layer installs: the geographic operators' tests and object conversion,
// the rows of views and the selection's answers to the table engine.
#include <cstdio>

#include "install_hooks.h"
#include "language/expressions/expression_text.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "queries/query_internal.h"
#include "queries/temporary_columns.h"

namespace cv {

namespace {

// What the expression writer asks of stored columns: their name, type and width (so
// that a computed result column gets its type).
int StoredColumnInfo(std::uint8_t kind, void *reference, std::uint8_t column, char *name,
                     int nameSize, unsigned *type, int *width) {
  if (kind == kOperandOwnRowColumn && reference) {
    // Written qualified, so that it reads back as the same table's column.
    auto *t = static_cast<TableRecord *>(reference);
    char own[kTableNameSize] = "RowID";
    unsigned ownType = kTagInteger;
    int ownWidth = ColumnWidthForType(kTagInteger, 0);
    if (column == kObjectColumn) {
      std::snprintf(own, sizeof own, "Obj");
      ownType = kTagRowObject;
      ownWidth = ColumnWidthForType(kTagRowObject, 0);
    } else if (column != kRowIdColumn) {
      if (column >= t->columnCount || !t->columns) return 0;
      MakeColumnName(t, column, own, sizeof own);
      ownType = t->columns[column].type;
      ownWidth = t->columns[column].width;
    }
    if (name && nameSize > 0) std::snprintf(name, static_cast<std::size_t>(nameSize), "%s.%s", t->name, own);
    if (type) *type = ownType;
    if (width) *width = ownWidth;
    return 1;
  }
  if (kind != kOperandColumn || !reference) return 0;
  auto *s = static_cast<TableStorage *>(reference);
  if (column >= s->fieldCount || !s->fields) return 0;
  const FieldDef &f = s->fields[column];
  if (name && nameSize > 0) strcpyn(name, f.name, static_cast<std::size_t>(nameSize));
  if (type) *type = f.type;
  if (width) *width = ColumnWidthForType(f.type, f.width);
  return 1;
}

ColumnOperandInfo g_columnInfo[256] = {};

int ColumnInfoOfKind(std::uint8_t kind, void *reference, std::uint8_t column, char *name, int nameSize,
                     unsigned *type, int *width) {
  const ColumnOperandInfo info = g_columnInfo[kind];
  return info ? info(kind, reference, column, name, nameSize, type, width) : 0;
}

void InstallExpressionTextHooks() {
  SetColumnOperandInfo(kOperandColumn, StoredColumnInfo);
  SetColumnOperandInfo(kOperandOwnRowColumn, StoredColumnInfo);
  ExpressionTextHooks h = GetExpressionTextHooks();
  if (!h.columnInfo) h.columnInfo = ColumnInfoOfKind;
  SetExpressionTextHooks(h);
}

}  // namespace

void SetColumnOperandInfo(std::uint8_t kind, ColumnOperandInfo info) { g_columnInfo[kind] = info; }

void InstallQueryHooks() {
  InstallExpressionTextHooks();
  InstallSpatialRelationHooks();
  InstallQueryRowHooks();
  InstallSelectionHooks();
  InstallTemporaryColumnHooks();
}

}  // namespace cv
