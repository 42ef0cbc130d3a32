// Table, column and layer lists in dialogs: predicates, fillers with "Selection" and the
// special items, readers of the choice, and the two chooser dialogs.
#include "dialogs/table_lists.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Fills list and combo controls with tables, columns and layers, and turns the user's choice back
// into a table or an index. All data comes through the hooks in g_provider, which
// SetTableListProvider must set first; a null hook reads as an empty list, a null table or a
// default description. The link between a control and its data is mostly the item text: fillers
// may add a '*' mark, and readers strip it and look the name up again. The current selection is
// kept apart from the ordinary tables and appears as kSelectionName. The two choosers run modal
// dialogs over the same fillers.
TableListProvider g_provider;

struct SpecialItem {
  std::uint32_t flag;
  unsigned message;   // 0: the empty item; 1: "*"
};
// Row order is the order of the items in the control, from the highest flag down. Flags of 3 give
// the row for 2 and then the row for 1. Flags 8 and 64 are absent because they are handled
// elsewhere: 64 by AddLeadingSpecialItems, 8 by FillColumnComboEx.
const SpecialItem kSpecialItems[] = {
    {8192, kMsgItem2069}, {4096, 0},           {2048, kMsgItemUpdateColumn},
    {1024, kMsgItem3270}, {256, kMsgItem2043}, {128, kMsgAllLayersItem},
    {32, kMsgItem2045},   {16, 1},             {4, kMsgNoneItem},
    {2, kMsgItemAll},     {1, kMsgItemExpression},
};

int TableCount() { return g_provider.tableCount ? g_provider.tableCount() : 0; }
DialogTable NthTable(int i) { return g_provider.nthTable ? g_provider.nthTable(i) : nullptr; }

// A null table gives the default description, so callers can go on to test its fields without a
// check of their own.
DialogTableInfo Describe(DialogTable t) {
  DialogTableInfo info;
  if (t && g_provider.describe) g_provider.describe(t, &info);
  return info;
}

DialogColumnInfo DescribeColumn(DialogTable t, int i) {
  DialogColumnInfo info;
  if (t && g_provider.describeColumn) g_provider.describeColumn(t, i, &info);
  return info;
}

int ColumnCount(DialogTable t) {
  return t && g_provider.columnCount ? g_provider.columnCount(t) : 0;
}

DialogTable SelectionTable() {
  return g_provider.selectionTable ? g_provider.selectionTable() : nullptr;
}

// A null predicate admits every table.
bool Admits(TablePredicate p, const DialogTableInfo &info) { return !p || p(&info) != 0; }

// The common condition for ordinary tables in the lists and counts of this file: a non-empty name
// and not hidden.
bool Listed(const DialogTableInfo &info) { return info.name && *info.name && !info.hidden; }

bool IsStringType(std::uint32_t t) { return t == 1 || t == 10 || t == 16 || t == 21 || t == 24; }
bool IsNumberType(std::uint32_t t) { return t == 2 || t == 3 || t == 4 || t == 8 || t == 39; }
bool IsDateType(std::uint32_t t) { return t == 5 || t == 37 || t == 38; }
// A subset of IsNumberType; codes 2 and 8 are numbers but not integers here.
bool IsIntegerType(std::uint32_t t) { return t == 3 || t == 4 || t == 39; }

// Undoes the mark that the fillers append: "City*" becomes "City". One star at most is removed,
// and an item that is just "*" becomes empty.
void StripMark(char *text) {
  std::size_t n = std::strlen(text);
  if (n && text[n - 1] == '*') text[n - 1] = 0;
}

void AddItem(FwObject dialog, int id, const char *text) {
  AddListItem(GetControlWindow(dialog, id), -1, text);
}

// A column of a table by name, ignoring case; -1 when absent.
int FindColumn(DialogTable t, const char *name) {
  int n = ColumnCount(t);
  for (int i = 0; i < n; ++i)
    if (StringsEqualNoCase(DescribeColumn(t, i).name, name)) return i;
  return -1;
}

// Lives on ChooseTable's stack while the dialog runs. names is a malloc block that ChooseTable
// either passes to its caller or frees.
struct ChooseRecord {
  TablePredicate predicate;
  char *names;
  bool chosen;
};

int ChooseTableDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<ChooseRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  FwObject list = GetDlgCtl(dialog, 4);
  if (event->code == kFwEventCreate) {
    FillTableListBoxSimple(list, rec->predicate);
    SetFwFocus(list);
  } else if (event->code == kFwEventCommand) {
    // OK, or a double click in the list, takes the selection.
    bool take = event->param == 1 || (event->param == 4 && event->a == kFwNotifyDoubleClick);
    if (take) {
      int size = 0;
      std::free(rec->names);
      rec->names = nullptr;
      // With nothing selected names still receives a block that holds only the final zero, and
      // chosen stays false. The dialog closes in both cases.
      rec->chosen = ForEachSelectedListText(list, &rec->names, &size) > 0;
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    } else if (event->param == 5) {
      ShowHelpById(1, GetCurrentDialogId());
    }
  }
  return 0;
}

struct LayerChooseRecord {
  FwObject mapWindow;
  void **outLayers;
  bool chosen;
};

void FillLayerChooser(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, 4);
  // Check box 6 decides the source: the layers of the window picked in control 7, or else the
  // mappable tables.
  if (IsCtlChecked(GetDlgCtl(dialog, 6)) && g_provider.windowLayers) {
    // No predicate and no special items, so list positions equal layer indexes.
    // AddSelectedTablesAsLayers passes those positions on as layer entries and would clone the
    // wrong layer if items were filtered or added here.
    FillLayerList(list, g_provider.windowLayers(dialog, 7), nullptr, 0);
  } else {
    FillTableListBoxSimple(list, [](const DialogTableInfo *t) -> std::uint16_t {
      return t->mappable ? 1 : 0;
    });
  }
}

int ChooseLayerTablesDialogProc(FwObject dialog, FwEvent *event) {
  auto *rec = static_cast<LayerChooseRecord *>(GetWinData(dialog));
  if (!rec) return 0;
  if (event->code == kFwEventCreate) {
    // Must come before FillLayerChooser, which may read the window chosen in control 7.
    if (g_provider.fillWindowList) g_provider.fillWindowList(dialog, 7);
    FillLayerChooser(dialog);
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case kFwOk: {
        // Repeats the test used when the list was filled, so that the positions are read against
        // the same source. A null value means the items are table names.
        const void *layers = IsCtlChecked(GetDlgCtl(dialog, 6)) && g_provider.windowLayers
                                 ? g_provider.windowLayers(dialog, 7)
                                 : nullptr;
        int count = 0;
        AddSelectedTablesAsLayers(dialog, rec->mapWindow, layers, rec->outLayers, &count);
        // Success needs at least one layer really added; a selection whose additions all failed
        // counts as not chosen.
        rec->chosen = count > 0;
        CloseDialogWindow(dialog);
        break;
      }
      case kFwCancel:
        CloseDialogWindow(dialog);
        break;
      case 6:
      case 7:
        // Either control changes the source, so the list is rebuilt and the earlier selection in
        // it is lost.
        FillLayerChooser(dialog);
        break;
      default:
        break;
    }
  }
  return 0;
}

}  // namespace

void SetTableListProvider(const TableListProvider &provider) { g_provider = provider; }
const TableListProvider &GetTableListProvider() { return g_provider; }

// ---- Predicates -------------------------------------------------------------------------------

std::uint16_t IsPlainEditableTable(const DialogTableInfo *t) {
  if (!t || t->type != 0 || (t->readOnlyFlags & 1) || t->userEditOff) return 0;
  // A table that cannot be mapped is still admitted here if it is neither linked to a DBMS nor
  // live.
  if (!t->mappable && (t->dbmsLinked || t->liveDbms)) return 0;
  // Stricter than IsTableEditable: it also asks for exactly one member and no second access flag.
  return t->storageClass != 1 && t->memberCount == 1 && !t->secondAccessFlag ? 1 : 0;
}

std::uint16_t IsTableEditable(const DialogTableInfo *t) {
  return t && t->type == 0 && !(t->readOnlyFlags & 1) && !t->userEditOff && t->storageClass != 1
             ? 1
             : 0;
}

std::uint16_t IsOrdinaryNonJoinTable(const DialogTableInfo *t) {
  return t && t->type == 0 && t->storageClass != 1 ? 1 : 0;
}

std::uint16_t IsTableWritable(const DialogTableInfo *t) {
  // Adds the test of objectEditable to all those of IsTableEditable.
  return IsTableEditable(t) && t->objectEditable ? 1 : 0;
}

std::uint16_t IsMappedLayerTable(const DialogTableInfo *t) {
  return t && t->mappable && (t->storageClass == 0 || t->storageClass == 1) && t->inAnyMap ? 1 : 0;
}

namespace {
bool IsTheTable(const DialogTableInfo *t, DialogTable other) {
  if (!other || !t) return false;
  // A predicate receives a description and no table handle, so the two are compared by name.
  DialogTableInfo o = Describe(other);
  return StringsEqual(o.name, t->name) != 0;
}
}  // namespace

std::uint16_t IsMappableOtherThanCurrent(const DialogTableInfo *t) {
  if (!t || !t->mappable || (t->storageClass != 0 && t->storageClass != 1)) return 0;
  // Without a current table nothing is excluded, and each mappable table passes.
  return IsTheTable(t, g_provider.currentTable ? g_provider.currentTable() : nullptr) ? 0 : 1;
}

std::uint16_t IsMappableOtherThanBoth(const DialogTableInfo *t) {
  if (!IsMappableOtherThanCurrent(t)) return 0;
  return IsTheTable(t, g_provider.secondTable ? g_provider.secondTable() : nullptr) ? 0 : 1;
}

std::int32_t SelectionQualifies(TablePredicate predicate) {
  DialogTable sel = SelectionTable();
  if (!sel) return 0;
  DialogTableInfo info = Describe(sel);
  // Set on the local copy, so a predicate can tell that it is looking at a query result whatever
  // the provider reported.
  info.queryResult = true;
  return Admits(predicate, info) ? 1 : 0;
}

std::uint16_t IsCharColumn(const DialogColumnInfo *c) { return c && IsStringType(c->type); }
std::uint16_t IsUpdatableCharColumn(const DialogColumnInfo *c) {
  return IsCharColumn(c) && c->updatable;
}
std::uint16_t IsNumberOrDateColumn(const DialogColumnInfo *c) {
  return c && (IsNumberType(c->type) || IsDateType(c->type));
}
std::uint16_t IsUpdatableFloatColumn(const DialogColumnInfo *c) {
  // Narrower than IsNumericColumn: only codes 2 and 8 pass, so the integer codes 3, 4 and 39 are
  // refused.
  return c && (c->type == 2 || c->type == 8) && c->updatable;
}
std::uint16_t IsCharOrIntegerColumn(const DialogColumnInfo *c) {
  return c && (IsStringType(c->type) || IsIntegerType(c->type));
}
std::uint16_t IsUpdatableCharOrIntegerColumn(const DialogColumnInfo *c) {
  return IsCharOrIntegerColumn(c) && c->updatable;
}
std::uint16_t IsNumericColumn(const DialogColumnInfo *c) { return c && IsNumberType(c->type); }
std::uint16_t IsUpdatableNumericColumn(const DialogColumnInfo *c) {
  return IsNumericColumn(c) && c->updatable;
}
std::uint16_t IsComparableColumn(const DialogColumnInfo *c) {
  return c && (IsStringType(c->type) || IsNumberType(c->type) || IsDateType(c->type));
}
std::uint16_t IsUpdatableComparableColumn(const DialogColumnInfo *c) {
  return IsComparableColumn(c) && c->updatable;
}
std::uint16_t IsNumericOrCharColumn(const DialogColumnInfo *c) {
  return c && (IsNumberType(c->type) || IsStringType(c->type));
}
std::uint16_t IsComparableColumnNotCurrent(const DialogColumnInfo *c) {
  if (!IsComparableColumn(c)) return 0;
  DialogTable table = g_provider.currentTable ? g_provider.currentTable() : nullptr;
  int column = g_provider.currentColumn ? g_provider.currentColumn() : -1;
  // Without a current column there is nothing to leave out.
  if (!table || column < 0) return 1;
  DialogColumnInfo current = DescribeColumn(table, column);
  // Only the names are compared. A column with the same name in another table is therefore left
  // out as well.
  return StringsEqualNoCase(current.name, c->name) ? 0 : 1;
}
std::uint16_t IsStoredColumn(const DialogColumnInfo *c) { return c && c->plainColumnRef; }
std::uint16_t IsUpdatableStoredColumn(const DialogColumnInfo *c) {
  return c && c->plainColumnRef && c->updatable;
}
std::uint16_t IsColumnIndexed(const DialogColumnInfo *c) {
  return c && c->plainColumnRef && c->indexed;
}

// ---- Fillers ---------------------------------------------------------------------------------

void AddLeadingSpecialItems(FwObject dialog, int id, std::uint32_t flags) {
  // Kept apart from the other special items because this one has to stand before the tables.
  if (flags & 64) AddItem(dialog, id, LoadResString(kMsgItemTop));
}

void AddSpecialComboItems(FwObject dialog, int id, std::uint32_t flags) {
  for (const auto &item : kSpecialItems) {
    if (!(flags & item.flag)) continue;
    // Messages 0 and 1 are codes for fixed texts and must not reach LoadResString.
    if (item.message == 0) AddItem(dialog, id, "");
    else if (item.message == 1) AddItem(dialog, id, "*");
    else FillComboList(dialog, id, LoadResString(item.message), 0);
  }
}

void FillTableComboEx(FwObject dialog, int id, TablePredicate predicate, std::uint32_t flags,
                      int mark) {
  FillComboList(dialog, id, nullptr, 1);
  AddLeadingSpecialItems(dialog, id, flags);
  // The selection comes ahead of the tables and passes the same predicate, but it never gets the
  // '*' mark.
  if (SelectionQualifies(predicate)) AddItem(dialog, id, kSelectionName);
  int n = TableCount();
  for (int i = 0; i < n; ++i) {
    DialogTableInfo info = Describe(NthTable(i));
    if (!Listed(info) || !Admits(predicate, info)) continue;
    std::string name = info.name;
    // The mark is part of the item text, so readers of such a combo need the variants that strip
    // it, such as GetComboTextNoMark.
    if (mark && info.hasIndexedColumn) name += '*';
    AddItem(dialog, id, name.c_str());
  }
  // Added after the tables, so special items stand at the end whatever the number of tables.
  AddSpecialComboItems(dialog, id, flags);
  SetComboSelection(dialog, id, -1);
  FillComboList(dialog, id, nullptr, 0);
}

void FillTableCombo(FwObject dialog, int id, TablePredicate predicate, std::uint32_t flags) {
  FillTableComboEx(dialog, id, predicate, flags, 0);
}

void FillTableListBox(FwObject list, TablePredicate predicate, int reverse, int numbering) {
  ClearList(list);
  bool selection = SelectionQualifies(predicate) != 0;
  if (selection) AddListItem(list, -1, kSelectionName);
  // Insert position for the reversed order. It stays fixed, so each table pushes the earlier ones
  // down: A, B, C after the selection come out as selection, C, B, A.
  int front = selection ? 1 : 0;
  int n = TableCount();
  for (int i = 0; i < n; ++i) {
    DialogTableInfo info = Describe(NthTable(i));
    if (!Listed(info) || !Admits(predicate, info)) continue;
    AddListItem(list, reverse ? front : -1, info.name);
  }
  // Numbers are given after all insertions. Numbering while inserting at the front would leave the
  // data out of step with the positions.
  if (numbering)
    for (int i = 0; i < CountListItems(list); ++i) SetListItemData(list, i, i);
  if (CountListItems(list) > 0) SetListSel(list, 0, 1);
}

void FillTableListBoxSimple(FwObject list, TablePredicate predicate) {
  FillTableListBox(list, predicate, 0, 0);
}

void FillColumnComboEx(FwObject dialog, int id, const DialogTable *tables, int count,
                       ColumnPredicate predicate, std::uint32_t flags, int mark) {
  NameArray names{nullptr, 0, 0};
  for (int t = 0; t < count; ++t) {
    DialogTable table = tables ? tables[t] : nullptr;
    // A null entry, or a null array, stands for the current selection. If there is none, the entry
    // is skipped.
    bool selection = !table;
    if (selection) table = SelectionTable();
    if (!table) continue;
    DialogTableInfo info = Describe(table);
    // Raster tables contribute neither columns nor the object item.
    if (info.raster) continue;
    const char *tableName = selection ? kSelectionName : info.name;
    int n = ColumnCount(table);
    for (int c = 0; c < n; ++c) {
      DialogColumnInfo col = DescribeColumn(table, c);
      if (predicate && !predicate(&col)) continue;
      // The table name is put in front only when several tables are listed: "Roads.Name" for two
      // tables, "Name" for one. GetComboColumnChoice has to be called with the kind that fits this
      // form.
      std::string entry = count > 1 ? std::string(tableName) + "." + col.name : col.name;
      if (mark && (col.indexed || col.inIndexSet)) entry += '*';
      AppendNameToArray(&names, entry.c_str());
    }
    // The object item belongs to its table, so it is added inside the loop and carries the same
    // prefix as the columns. The predicate is not asked about it.
    if ((flags & 8) && info.hasObjects) {
      std::string object = LoadResString(kMsgObjectColumn);
      AppendNameToArray(&names, count > 1 ? (std::string(tableName) + "." + object).c_str()
                                          : object.c_str());
    }
  }
  FillComboFromArray(dialog, id, &names);
  AddSpecialComboItems(dialog, id, flags);
  SetComboSelection(dialog, id, 0);
  FillComboList(dialog, id, nullptr, 0);
}

void FillColumnCombo(FwObject dialog, int id, const DialogTable *tables, int count,
                     ColumnPredicate predicate, std::uint32_t flags) {
  FillColumnComboEx(dialog, id, tables, count, predicate, flags, 0);
}

void FillColumnComboByType(FwObject dialog, int id, const DialogTable *tables, int count,
                           int kind, std::uint32_t flags) {
  // Kind 1 keeps numeric columns, kind 2 also dates; other values apply no filter.
  ColumnPredicate p = kind == 1 ? IsNumericColumn : kind == 2 ? IsNumberOrDateColumn : nullptr;
  FillColumnCombo(dialog, id, tables, count, p, flags);
}

std::uint16_t FillColumnListEx(const DialogTable *tables, int count, int namesOnly,
                               ColumnListCallback callback, int updatableOnly, void *data) {
  if (!callback) return 0;
  for (int t = 0; t < count; ++t) {
    DialogTable table = tables ? tables[t] : nullptr;
    bool selection = !table;
    if (selection) table = SelectionTable();
    if (!table) continue;
    DialogTableInfo info = Describe(table);
    int n = ColumnCount(table);
    for (int c = 0; c < n; ++c) {
      DialogColumnInfo col = DescribeColumn(table, c);
      // Skipped columns do not reach the callback, so it cannot take the number of its calls as a
      // column index.
      if (updatableOnly && !col.updatable) continue;
      std::string text;
      // With several tables the name is always qualified, and namesOnly has no effect.
      if (count > 1) {
        text = std::string(selection ? kSelectionName : info.name) + "." + col.name;
      } else if (namesOnly) {
        text = col.name;
      } else {
        // For a single table the provider may write the name in its own form; without that hook
        // the plain column name is used.
        char made[256] = "";
        if (g_provider.makeColumnName) g_provider.makeColumnName(table, c, made, sizeof made);
        else strcpyn(made, col.name, sizeof made);
        text = made;
      }
      // The callback can stop the walk by returning false, and the result is then 0. A walk that
      // finds no column at all still returns 1.
      if (!callback(&col, text.c_str(), data)) return 0;
    }
  }
  return 1;
}

void FillLayerList(FwObject list, const void *layers, LayerPredicate predicate,
                   std::uint32_t flags) {
  ClearList(list);
  int n = layers && g_provider.layerCount ? g_provider.layerCount(layers) : 0;
  for (int i = 0; i < n; ++i) {
    DialogLayerInfo info;
    if (g_provider.describeLayer) g_provider.describeLayer(layers, i, &info);
    if (predicate && !predicate(&info)) continue;
    // Room for 96 characters and the terminator; a longer layer name is cut in the list.
    char name[97];
    strcpyn(name, info.displayName, sizeof name);
    AddListItem(list, -1, name);
  }
  for (const auto &item : kSpecialItems) {
    if (!(flags & item.flag)) continue;
    // Does the same mapping as AddSpecialComboItems, but for a list window that is not addressed
    // by dialog and id.
    AddListItem(list, -1, item.message == 0 ? "" : item.message == 1 ? "*" : LoadResString(item.message));
  }
  if (CountListItems(list) > 0) SetListSel(list, 0, 1);
}

void FillLayerCombo(FwObject dialog, int id, const void *layers, LayerPredicate predicate,
                    std::uint32_t flags) {
  FwObject c = GetControlWindow(dialog, id);
  FillComboList(dialog, id, nullptr, 1);
  int n = layers && g_provider.layerCount ? g_provider.layerCount(layers) : 0;
  for (int i = 0; i < n; ++i) {
    DialogLayerInfo info;
    if (g_provider.describeLayer) g_provider.describeLayer(layers, i, &info);
    if (predicate && !predicate(&info)) continue;
    char name[97];
    strcpyn(name, info.displayName, sizeof name);
    AddListItem(c, -1, name);
  }
  AddSpecialComboItems(dialog, id, flags);
  SetComboSelection(dialog, id, -1);
  FillComboList(dialog, id, nullptr, 0);
}

// ---- Readers -----------------------------------------------------------------------------------

std::int16_t GetComboColumnChoice(FwObject dialog, int id, int specialIndex, DialogTable *holder,
                                  int kind, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int i = GetComboSelection(dialog, id);
  // Special and custom entries are not column names, so their text is returned as it stands.
  if (i == specialIndex || IsComboItemBeforeCustom(dialog, id, i)) {
    GetComboText(dialog, id, buffer, size);
    return 1;
  }
  GetComboItemText(dialog, id, i, buffer, size);
  if (std::strcmp(buffer, "*") == 0) return 1;
  // Kind 0 accepts only the entries handled above. The buffer already holds the item text,
  // although the result is 0.
  if (kind == 0) return 0;
  DialogTable table = nullptr;
  std::string prefix;
  const char *column = buffer;
  if (kind == 1) {
    // Kind 1 expects an unqualified name, looked up in the table the caller holds or else in the
    // selection.
    table = holder && *holder ? *holder : SelectionTable();
  } else {
    // Splits at the first dot. "Roads.City*" gives the table "Roads", the prefix "Roads." and the
    // column "City*", which StripMark turns into "City".
    char *dot = FindChar(buffer, '.');
    if (!dot) return 0;
    std::string tableName(buffer, static_cast<std::size_t>(dot - buffer));
    int sel = 0;
    table = FindTableOrSelection(tableName.c_str(), &sel);
    // Written before the table is tested, so an unknown table name leaves null in the caller's
    // variable even though the function returns 0.
    if (holder) *holder = table;
    prefix = tableName + ".";
    column = dot + 1;
  }
  if (!table) return 0;
  // The lookup works on a copy, because column points into buffer and the mark should not be cut
  // off there.
  char plain[256];
  strcpyn(plain, column, sizeof plain);
  StripMark(plain);
  int index = FindColumn(table, plain);
  if (index < 0) return 0;
  char made[256] = "";
  if (g_provider.makeColumnName) g_provider.makeColumnName(table, index, made, sizeof made);
  else strcpyn(made, DescribeColumn(table, index).name, sizeof made);
  // The prefix goes back in front of the made name, so a qualified choice stays qualified. Until
  // this line a failed lookup leaves the item text in the buffer.
  strcpyn(buffer, (prefix + made).c_str(), static_cast<std::size_t>(size));
  return 1;
}

int GetComboLayer(FwObject dialog, int id, const void *layers) {
  char text[256] = "";
  GetComboText(dialog, id, text, sizeof text);
  int n = layers && g_provider.layerCount ? g_provider.layerCount(layers) : 0;
  for (int i = 0; i < n; ++i) {
    DialogLayerInfo info;
    if (g_provider.describeLayer) g_provider.describeLayer(layers, i, &info);
    if (StringsEqualNoCase(info.displayName, text)) return i;
  }
  return -1;
}

DialogTable FindTableOrSelection(const char *name, int *selectionFlag) {
  if (selectionFlag) *selectionFlag = 0;
  if (!name) return nullptr;
  if (StringsEqualNoCase(name, kSelectionName)) {
    // Set even when no selection exists, so a null result with flag 1 means "Selection was named
    // but is empty" and a null result with flag 0 means "no such table".
    if (selectionFlag) *selectionFlag = 1;
    return SelectionTable();
  }
  return g_provider.findTable ? g_provider.findTable(name) : nullptr;
}

DialogTable GetComboTableIdEx(FwObject dialog, int id, int *selectionFlag) {
  char text[256] = "";
  GetComboTextNoMark(dialog, id, text, sizeof text);
  return FindTableOrSelection(text, selectionFlag);
}

DialogTable GetComboTableId(FwObject dialog, int id, int allowSelection) {
  int sel = 0;
  DialogTable t = GetComboTableIdEx(dialog, id, &sel);
  // A choice of the selection is reported as null when the caller does not accept it.
  return sel && !allowSelection ? nullptr : t;
}

std::int32_t GetComboColumnIndex(FwObject dialog, int id, DialogTable table) {
  if (!table) return -1;
  char text[256] = "";
  GetComboTextNoMark(dialog, id, text, sizeof text);
  // Gives -1 for a special item whose text matches no column name.
  return FindColumn(table, text);
}

std::int32_t SelectColumnComboItem(FwObject dialog, int id, DialogTable table, int column) {
  if (!table) return -1;
  // An index outside the table falls back to its first column.
  if (column < 0 || column >= ColumnCount(table)) column = 0;
  const char *name = DescribeColumn(table, column).name;
  // found starts at 0, so the first item is selected when no text matches.
  int n = GetComboCount(dialog, id), found = 0;
  char item[256];
  for (int i = 0; i < n; ++i) {
    GetComboItemTextNoMark(dialog, id, i, item, sizeof item);
    if (StringsEqualNoCase(item, name)) {
      found = i;
      break;
    }
  }
  SetComboSelection(dialog, id, found);
  // Read back from the combo and not taken from the argument. If the column was filtered out of
  // the list, the result describes the item that was really selected.
  return GetComboColumnIndex(dialog, id, table);
}

DialogTable SelectTableComboItem(FwObject dialog, int id, DialogTable table) {
  // A null table looks for the "none" item by its text.
  std::string name = table ? Describe(table).name : LoadResString(kMsgNoneItem);
  int n = GetComboCount(dialog, id), found = 0;
  char item[256];
  for (int i = 0; i < n; ++i) {
    GetComboItemTextNoMark(dialog, id, i, item, sizeof item);
    if (StringsEqualNoCase(item, name.c_str())) {
      found = i;
      break;
    }
  }
  SetComboSelection(dialog, id, found);
  int sel = 0;
  // Read back as well, so the result is null when a special item ended up selected.
  return GetComboTableIdEx(dialog, id, &sel);
}

std::int16_t SelectComboItemByText(FwObject dialog, int id, const char *text) {
  int index = -1;
  if (FindComboItemByText(dialog, id, &index, text, 256, 0)) {
    // The text exists as an item, so that item is selected and 1 returned. Otherwise the text goes
    // to the last position as the custom item, and the result is 0.
    SetComboSelection(dialog, id, index);
    SetComboCustomItem(dialog, id, index, -2, "");
    return 1;
  }
  int last = GetComboCount(dialog, id) - 1;
  SetComboCustomItem(dialog, id, last, last, text);
  return 0;
}

void GetComboTextNoMark(FwObject dialog, int id, char *buffer, int size) {
  GetComboText(dialog, id, buffer, size);
  // Guarded because StripMark needs a terminated string to measure.
  if (buffer && size > 0) StripMark(buffer);
}

void GetComboItemTextNoMark(FwObject dialog, int id, int index, char *buffer, int size) {
  GetComboItemText(dialog, id, index, buffer, size);
  if (buffer && size > 0) StripMark(buffer);
}

std::int32_t CountTables(TablePredicate predicate) {
  // The selection counts as one table, by the same tests as in FillTableListBox, so the count
  // agrees with what that list would show.
  int count = SelectionQualifies(predicate) ? 1 : 0;
  int n = TableCount();
  for (int i = 0; i < n; ++i) {
    DialogTableInfo info = Describe(NthTable(i));
    if (Listed(info) && Admits(predicate, info)) ++count;
  }
  return count;
}

std::int32_t FindFirstTable(TablePredicate predicate, char *name, int size) {
  int count = 0;
  std::string last;
  if (SelectionQualifies(predicate)) {
    ++count;
    last = kSelectionName;
  }
  int n = TableCount();
  // Stops at the second match, since the answer "exactly one" is settled by then.
  for (int i = 0; i < n && count < 2; ++i) {
    DialogTableInfo info = Describe(NthTable(i));
    if (!Listed(info) || !Admits(predicate, info)) continue;
    ++count;
    last = info.name;
  }
  // name is useful only with result 1. With no match it is an empty string, and with two it holds
  // the second one found.
  if (name && size > 0) strcpyn(name, last.c_str(), static_cast<std::size_t>(size));
  return count == 1 ? 1 : 0;
}

std::int32_t ForEachSelectedListText(FwObject list, char **block, int *size) {
  std::string out;
  int count = 0;
  int n = CountListItems(list);
  for (int i = 0; i < n; ++i) {
    if (!IsListItemSelected(list, i)) continue;
    // The first call has no buffer and gives the length; the second fills a string with one more
    // byte for the terminator.
    int len = GetListItemText(list, i, nullptr, 0);
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    GetListItemText(list, i, text.data(), len + 1);
    out.append(text.c_str(), static_cast<std::size_t>(len));
    out.push_back('\0');
    ++count;
  }
  // A second zero closes the block. Items "A" and "B" give A, 0, B, 0, 0 with size 5; no selection
  // gives a single zero with size 1 and a count of 0.
  out.push_back('\0');
  // The block comes from malloc and passes to the caller, who frees it with free. If the
  // allocation fails it is null while the count still tells how many items were selected.
  if (block) {
    *block = static_cast<char *>(std::malloc(out.size()));
    if (*block) std::memcpy(*block, out.data(), out.size());
  }
  if (size) *size = static_cast<int>(out.size());
  return count;
}

int HandleComboExpressionItem(FwObject dialog, int id, ExpressionComboRecord *record) {
  if (!record || !CheckComboSelChanged(dialog, id)) return 0;
  char item[256] = "";
  GetComboItemText(dialog, id, GetComboSelection(dialog, id), item, sizeof item);
  // Only the expression item opens the editor; a change to another item returns 0 and leaves the
  // record alone.
  if (!StringsEqual(item, LoadResString(kMsgItemExpression))) return 0;
  char text[256] = "";
  if (record->text) strcpyn(text, record->text, sizeof text);
  const int required = record->kind == 1 ? 8 : 0;
  if (g_provider.editExpression &&
      g_provider.editExpression(text, sizeof text, record->tables, record->tableCount, required)) {
    // Trimmed before the search, so that stray spaces do not hide an item with the same text.
    TrimLeadingSpace(text);
    TrimTrailingSpace(text);
    int index = -1;
    if (FindComboItemByText(dialog, id, &index, text, 256, 0)) {
      SetComboSelection(dialog, id, index);
    } else {
      // No item matches, so the selected position, which is the expression item, is given the new
      // text as its custom entry.
      const int sel = GetComboSelection(dialog, id);
      SetComboCustomItem(dialog, id, sel, sel, text);
    }
    if (record->text && record->size > 0) strcpyn(record->text, text, static_cast<std::size_t>(record->size));
    return 1;
  }
  // The editor was cancelled or is not available. The combo must not stay on the expression item,
  // so the caller's earlier choice is restored, or item 0 when that is negative.
  SetComboSelection(dialog, id, record->reselect >= 0 ? record->reselect : 0);
  return 0;
}

std::int16_t ChooseTable(unsigned dialogId, TablePredicate predicate, char **names,
                         int skipIfOne) {
  if (!names) return 0;
  *names = nullptr;
  // With skipIfOne at 0, a single candidate is returned without showing the dialog; a nonzero
  // value always shows it.
  if (!skipIfOne) {
    char one[256];
    if (FindFirstTable(predicate, one, sizeof one)) {
      std::size_t n = std::strlen(one);
      *names = static_cast<char *>(std::malloc(n + 2));
      if (!*names) return 0;
      std::memcpy(*names, one, n + 1);
      (*names)[n + 1] = 0;
      return 1;
    }
  }
  ChooseRecord rec{predicate, nullptr, false};
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, ChooseTableDialogProc, &rec);
  if (!rec.chosen) {
    // Covers the block with no names that the dialog leaves after OK without a selection; free
    // also accepts null after Cancel.
    std::free(rec.names);
    return 0;
  }
  *names = rec.names;
  return 1;
}

std::int16_t ChooseLayerTables(FwObject mapWindow, unsigned dialogId, void **outLayers) {
  LayerChooseRecord rec{mapWindow, outLayers, false};
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, ChooseLayerTablesDialogProc, &rec);
  return rec.chosen ? 1 : 0;
}

void AddSelectedTablesAsLayers(FwObject dialog, FwObject mapWindow, const void *windowLayers,
                               void **outLayers, int *count) {
  FwObject list = GetDlgCtl(dialog, 4);
  int n = CountListItems(list), added = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsListItemSelected(list, i)) continue;
    char name[256];
    GetListItemText(list, i, name, sizeof name);
    // Both the position and the text are passed: the position counts when layers are cloned, the
    // text when a table is looked up. Failed additions do not stop the loop and are not counted.
    if (AddLayerForTable(windowLayers, mapWindow, i, name, outLayers)) ++added;
  }
  if (count) *count = added;
}

std::int32_t AddLayerForTable(const void *windowLayers, FwObject mapWindow, int entry,
                              const char *name, void **outLayers) {
  // Layers of an existing window are cloned by entry, and name is not used on this path.
  if (windowLayers) {
    return g_provider.addLayerClone && g_provider.addLayerClone(windowLayers, entry, mapWindow, outLayers);
  }
  DialogTable table = g_provider.findTable ? g_provider.findTable(name ? name : "") : nullptr;
  if (!table) {
    // The table may no longer be open under the name the list showed, so the user is told and the
    // remaining selected items can still be tried.
    ShowMessage(LoadResString(kMsgNotAnOpenTable), name ? name : "");
    return 0;
  }
  return g_provider.addLayerForTable && g_provider.addLayerForTable(table, mapWindow, outLayers);
}

}  // namespace cv
