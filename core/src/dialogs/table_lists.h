// Table, column and layer lists in dialogs, and the table list dialog.
//
// Dialogs let the user pick an open table, a column of one or more tables, or a layer of
// a map. These functions fill such combos and lists, filtered by small predicates, with
// the pseudo-table "Selection" (the current selection, offered as if it were a table) and
// special items callers ask for by flag bits; they read the choice back, and run two
// chooser dialogs. The names shown are the names statements use.
//
// The open tables, their columns and the layers of map windows belong to the table and
// window layers; the lists read them through a provider those layers install (tests
// install a fake). Without one there are no open tables.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"

namespace cv {

using DialogTable = const void *;   // an open table of the registry

// What the lists need to know of a table.
struct DialogTableInfo {
  const char *name = "";
  bool hidden = false;
  int type = 0;                   // 0 ordinary, 5 seamless, others special
  std::uint32_t readOnlyFlags = 0;
  bool userEditOff = false;       // Set Table UserEdit Off
  int storageClass = 0;           // 0 base, 1 join, 2 view
  int memberCount = 1;
  bool secondAccessFlag = false;
  bool mappable = false;
  bool dbmsLinked = false;
  bool liveDbms = false;
  bool objectEditable = false;
  bool inAnyMap = false;
  bool hasIndexedColumn = false;
  bool hasObjects = false;
  bool raster = false;
  bool grid = false;
  bool imageRaster = false;
  bool wms = false;
  bool wfs = false;
  bool dbaseSource = false;
  bool fme = false;
  bool special = false;
  int sourceKind = 0;
  bool hasQueryDefinition = false;
  bool listed = true;             // the table engine's rule for the plain list
  bool queryResult = false;       // set on the copy made for "Selection"
  const char *dataFile = "";
};

struct DialogColumnInfo {
  const char *name = "";
  std::uint32_t type = 0;         // ValueTag
  bool updatable = false;
  bool plainColumnRef = true;     // the column's expression is one plain column reference
  bool indexed = false;
  bool inIndexSet = false;
};

struct DialogLayerInfo {
  const char *displayName = "";
  bool theme = false;
  int kind = 0;
};

struct TableListProvider {
  int (*tableCount)() = nullptr;
  DialogTable (*nthTable)(int index) = nullptr;   // in the order of the open-table list
  void (*describe)(DialogTable table, DialogTableInfo *info) = nullptr;
  DialogTable (*findTable)(const char *name) = nullptr;
  // The selection table when a usable selection exists, else null.
  DialogTable (*selectionTable)() = nullptr;
  int (*columnCount)(DialogTable table) = nullptr;
  void (*describeColumn)(DialogTable table, int index, DialogColumnInfo *info) = nullptr;
  // The column's name as statements write it.
  void (*makeColumnName)(DialogTable table, int index, char *out, int size) = nullptr;
  // The tables and column the command dialogs remember.
  DialogTable (*currentTable)() = nullptr;
  DialogTable (*secondTable)() = nullptr;
  int (*currentColumn)() = nullptr;
  // Layers of a map window's layer list.
  int (*layerCount)(const void *layers) = nullptr;
  void (*describeLayer)(const void *layers, int index, DialogLayerInfo *info) = nullptr;
  // Layer records for a map window: a clone of a window's layer, or a new layer for a
  // table, prepared for the window and appended to the out list.
  int (*addLayerClone)(const void *layers, int index, FwObject mapWindow, void **outList) = nullptr;
  int (*addLayerForTable)(DialogTable table, FwObject mapWindow, void **outList) = nullptr;
  // The map windows offered by the layer chooser (control 7) and their layers.
  void (*fillWindowList)(FwObject dialog, int id) = nullptr;
  const void *(*windowLayers)(FwObject dialog, int id) = nullptr;
  // The Expression dialog over the tables, the result of the required type (6 logical,
  // 8 numeric, else any); 1 when the user accepted a text that checks.
  int (*editExpression)(char *text, int size, const DialogTable *tables, int count, int requiredType) = nullptr;
};
void SetTableListProvider(const TableListProvider &provider);
const TableListProvider &GetTableListProvider();

enum TableListMessage : unsigned {
  kTableListDialogId = 3000,
};
constexpr const char *kSelectionName = "Selection";

using TablePredicate = std::uint16_t (*)(const DialogTableInfo *table);
using ColumnPredicate = std::uint16_t (*)(const DialogColumnInfo *column);
using LayerPredicate = std::uint16_t (*)(const DialogLayerInfo *layer);

// --- Predicates ---------------------------------------------------------------------------------
std::uint16_t IsPlainEditableTable(const DialogTableInfo *t);
std::uint16_t IsTableEditable(const DialogTableInfo *t);
std::uint16_t IsOrdinaryNonJoinTable(const DialogTableInfo *t);
std::uint16_t IsTableWritable(const DialogTableInfo *t);
std::uint16_t IsMappedLayerTable(const DialogTableInfo *t);
std::uint16_t IsMappableOtherThanCurrent(const DialogTableInfo *t);
std::uint16_t IsMappableOtherThanBoth(const DialogTableInfo *t);
std::int32_t SelectionQualifies(TablePredicate predicate);
std::uint16_t IsCharColumn(const DialogColumnInfo *c);
std::uint16_t IsUpdatableCharColumn(const DialogColumnInfo *c);
std::uint16_t IsNumberOrDateColumn(const DialogColumnInfo *c);
std::uint16_t IsUpdatableFloatColumn(const DialogColumnInfo *c);
std::uint16_t IsCharOrIntegerColumn(const DialogColumnInfo *c);
std::uint16_t IsUpdatableCharOrIntegerColumn(const DialogColumnInfo *c);
std::uint16_t IsNumericColumn(const DialogColumnInfo *c);
std::uint16_t IsUpdatableNumericColumn(const DialogColumnInfo *c);
std::uint16_t IsComparableColumn(const DialogColumnInfo *c);
std::uint16_t IsUpdatableComparableColumn(const DialogColumnInfo *c);
std::uint16_t IsNumericOrCharColumn(const DialogColumnInfo *c);
std::uint16_t IsComparableColumnNotCurrent(const DialogColumnInfo *c);
std::uint16_t IsStoredColumn(const DialogColumnInfo *c);
std::uint16_t IsUpdatableStoredColumn(const DialogColumnInfo *c);
std::uint16_t IsColumnIndexed(const DialogColumnInfo *c);

// --- Fillers and readers ----------------------------------------------------------------------
void FillTableComboEx(FwObject dialog, int id, TablePredicate predicate, std::uint32_t flags,
                      int mark);
void FillTableCombo(FwObject dialog, int id, TablePredicate predicate, std::uint32_t flags);
void AddSpecialComboItems(FwObject dialog, int id, std::uint32_t flags);
void AddLeadingSpecialItems(FwObject dialog, int id, std::uint32_t flags);
void FillTableListBox(FwObject list, TablePredicate predicate, int reverse, int numbering);
void FillTableListBoxSimple(FwObject list, TablePredicate predicate);
void FillColumnComboEx(FwObject dialog, int id, const DialogTable *tables, int count,
                       ColumnPredicate predicate, std::uint32_t flags, int mark);
void FillColumnCombo(FwObject dialog, int id, const DialogTable *tables, int count,
                     ColumnPredicate predicate, std::uint32_t flags);
void FillColumnComboByType(FwObject dialog, int id, const DialogTable *tables, int count,
                           int kind, std::uint32_t flags);
using ColumnListCallback = int (*)(const DialogColumnInfo *column, const char *text, void *data);
std::uint16_t FillColumnListEx(const DialogTable *tables, int count, int namesOnly,
                               ColumnListCallback callback, int updatableOnly, void *data);
void FillLayerList(FwObject list, const void *layers, LayerPredicate predicate,
                   std::uint32_t flags);
void FillLayerCombo(FwObject dialog, int id, const void *layers, LayerPredicate predicate,
                    std::uint32_t flags);
std::int16_t GetComboColumnChoice(FwObject dialog, int id, int specialIndex, DialogTable *holder,
                                  int kind, char *buffer, int size);
int GetComboLayer(FwObject dialog, int id, const void *layers);   // index or -1
DialogTable GetComboTableIdEx(FwObject dialog, int id, int *selectionFlag);
DialogTable GetComboTableId(FwObject dialog, int id, int allowSelection);
std::int32_t GetComboColumnIndex(FwObject dialog, int id, DialogTable table);
std::int32_t SelectColumnComboItem(FwObject dialog, int id, DialogTable table, int column);
DialogTable SelectTableComboItem(FwObject dialog, int id, DialogTable table);
std::int16_t SelectComboItemByText(FwObject dialog, int id, const char *text);
void GetComboTextNoMark(FwObject dialog, int id, char *buffer, int size);
void GetComboItemTextNoMark(FwObject dialog, int id, int index, char *buffer, int size);
DialogTable FindTableOrSelection(const char *name, int *selectionFlag);
std::int32_t CountTables(TablePredicate predicate);
std::int32_t FindFirstTable(TablePredicate predicate, char *name, int size);
// The texts of the selected items, each ended by a NUL, in one block (malloc) ended by an
// extra NUL; answers the count.
std::int32_t ForEachSelectedListText(FwObject list, char **block, int *size);

// A column combo whose "Expression..." item composes an expression over the tables: the
// text the dialog opens on and gets back (its buffer and size), the kind of column (1
// numeric) and the item chosen again when the dialog is cancelled.
struct ExpressionComboRecord {
  const DialogTable *tables;
  int tableCount;
  char *text;
  int size;
  int kind;
  int reselect;
};
// After a selection change of the combo: on the "Expression..." item the Expression dialog
// runs; an accepted text is chosen where the combo holds it, else shown as the combo's
// custom item (the combo is registered for one), and copied into the record. Answers 1 when
// a text was accepted.
int HandleComboExpressionItem(FwObject dialog, int id, ExpressionComboRecord *record);
// Runs the chooser (list 4) unless exactly one entry qualifies and skip is clear; the
// chosen names come back in *names (malloc, each NUL-ended, an extra NUL at the end).
std::int16_t ChooseTable(unsigned dialogId, TablePredicate predicate, char **names, int skipIfOne);
std::int16_t ChooseLayerTables(FwObject mapWindow, unsigned dialogId, void **outLayers);
void AddSelectedTablesAsLayers(FwObject dialog, FwObject mapWindow, const void *windowLayers,
                               void **outLayers, int *count);
std::int32_t AddLayerForTable(const void *windowLayers, FwObject mapWindow, int entry,
                              const char *name, void **outLayers);

// --- The table list dialog ----------------------------------------------------------------------
void RunTableListDialog();
int TableListDialogProc(FwObject dialog, FwEvent *event);
void FillTableTree(FwObject dialog);
// The category label (16000..16011) a table is listed under.
unsigned TableCategoryOf(const DialogTableInfo *table);
// The tip of a table name: the data file of the open table of exactly that name.
void TableListTipText(const char *name, char *out, int size);
void SetTableTreeView(bool on);
bool GetTableTreeView();

}  // namespace cv
