// The open tables as the dialogs' table and column lists see them.
//
// The lists in dialogs know tables only through a small description (name, kind, access,
// whether they hold objects); this file answers those questions from the open-table
// registry so that every table, column and "Selection" combo shows what is really open.
// Map layers and the command dialogs' remembered choices belong to the window layer and
// are left to it.
#include <strings.h>

#include "tables/open_tables.h"
#include "dialogs/table_lists.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"

namespace cv {

namespace {

TableRecord *NthOpenTable(int index) {
  int i = 0;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (i++ == index) return t;
  return nullptr;
}

int CountOpenTables() {
  int n = 0;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) ++n;
  return n;
}

int DialogStorageClass(std::uint8_t storageClass) {
  switch (storageClass) {
    case kClassBase: return 0;
    case kClassJoin: return 1;
    default: return 2;  // views, all-rows and update joins have a row map of their own
  }
}

// The columns of a base table are its storage's fields in order; an indexed column is one
// whose field carries an index record.
bool IsColumnIndexed(const TableRecord *t, int column) {
  if (t->storageClass != kClassBase || t->memberCount < 1 || !t->members[0]) return false;
  const TableStorage *s = t->members[0];
  return column >= 0 && column < s->fieldCount && s->fields && s->fields[column].index;
}

void DescribeTable(DialogTable table, DialogTableInfo *info) {
  const auto *t = static_cast<const TableRecord *>(table);
  *info = DialogTableInfo{};
  if (!t) return;
  info->name = t->name;
  info->hidden = t->hidden != 0;
  info->type = t->tableType;
  info->readOnlyFlags = t->access;
  info->userEditOff = t->noUserEdit != 0;
  info->storageClass = DialogStorageClass(t->storageClass);
  info->memberCount = t->memberCount;
  info->mappable = IsMappableTable(t) != 0;
  info->hasObjects = t->objectMember != 0;
  info->dbmsLinked = IsDbmsLinkedTable(t) != 0;
  info->liveDbms = IsLiveDbmsTable(t) != 0;
  info->objectEditable = IsMappableWritableBaseTable(t) != 0;
  info->raster = IsRasterOrGridTable(t) != 0;
  info->grid = IsGridTable(t) != 0;
  info->imageRaster = IsImageRasterTable(t) != 0;
  info->wms = IsWmsTable(t) != 0;
  info->wfs = IsWfsTable(t) != 0;
  info->fme = IsFmeTable(t) != 0;
  info->special = t->special != 0;
  info->hasQueryDefinition = TableHasQueryDefinition(t) != 0;
  if (t->memberCount > 0 && t->members[0]) {
    info->sourceKind = t->members[0]->source.kind;
    info->dbaseSource = t->members[0]->source.kind == kSourceKindDbase;
  }
  for (int i = 0; i < t->columnCount; ++i)
    if (IsColumnIndexed(t, i)) {
      info->hasIndexedColumn = true;
      break;
    }
  info->listed = !t->hidden && !t->special;
}

DialogTable FindTableByName(const char *name) {
  if (!name || !*name) return nullptr;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (strcasecmp(t->name, name) == 0) return t;
  return nullptr;
}

int TableColumnCount(DialogTable table) {
  const auto *t = static_cast<const TableRecord *>(table);
  return t ? t->columnCount : 0;
}

void DescribeTableColumn(DialogTable table, int index, DialogColumnInfo *info) {
  const auto *t = static_cast<const TableRecord *>(table);
  *info = DialogColumnInfo{};
  if (!t || !t->columns || index < 0 || index >= t->columnCount) return;
  const ColumnInfo &c = t->columns[index];
  info->name = c.name;
  info->type = c.type;
  info->updatable = c.editable != 0;
  info->indexed = IsColumnIndexed(t, index);
}

void TableColumnName(DialogTable table, int index, char *out, int size) {
  const auto *t = static_cast<const TableRecord *>(table);
  if (!out || size <= 0) return;
  out[0] = '\0';
  if (t && index >= 0 && index < t->columnCount) MakeColumnName(t, index, out, size);
}

DialogTable CurrentTableChoice() { return RememberedTableChoice(0); }
DialogTable SecondTableChoice() { return RememberedTableChoice(1); }

}  // namespace

void InstallTableDialogLists() {
  TableListProvider p = GetTableListProvider();
  p.tableCount = CountOpenTables;
  p.nthTable = [](int index) -> DialogTable { return NthOpenTable(index); };
  p.describe = DescribeTable;
  p.findTable = FindTableByName;
  p.columnCount = TableColumnCount;
  p.describeColumn = DescribeTableColumn;
  p.makeColumnName = TableColumnName;
  p.currentTable = CurrentTableChoice;
  p.secondTable = SecondTableChoice;
  SetTableListProvider(p);
}

}  // namespace cv
