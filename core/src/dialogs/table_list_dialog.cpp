// The table list dialog: the open tables as a flat list (control 10) or grouped by kind
// in a tree (control 11), switched by check box 12; hovering a table tells the path of its
// data file.
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "dialogs/table_lists.h"

namespace cv {

namespace {

// Shows the open tables in two controls that are both filled once, when the dialog is created; the
// check box afterwards only changes which one is visible. FillTableTree takes the descriptions
// from the table list provider and sorts them under root labels by walking kCategories, with a
// last label for what no category admits. TableCategoryOf applies the same table to a single
// description, and TableListTipText finds a data file by table name.
enum TableListControl : int { kCtlList = 10, kCtlTree = 11, kCtlTreeView = 12, kCtlHelp = 99 };

// Outlives the dialog, so the next opening starts in the view last used.
bool g_treeView = false;

bool IsLiveRemoteListTable(const DialogTableInfo *t) {
  return t->storageClass == 0 && !t->special && t->sourceKind == 10;
}

struct Category {
  bool (*admits)(const DialogTableInfo *t);
  unsigned label;
};

// Order matters: the first row that admits a table decides. A grid table with storageClass 1 goes
// under 16002, although the row for 16007 would admit it too.
const Category kCategories[] = {
    {IsLiveRemoteListTable, 16010},
    {[](const DialogTableInfo *t) { return t->grid; }, 16002},
    {[](const DialogTableInfo *t) { return t->dbmsLinked && t->storageClass != 2; }, 16008},
    {[](const DialogTableInfo *t) { return t->storageClass == 2 || t->hasQueryDefinition; }, 16004},
    {[](const DialogTableInfo *t) { return t->imageRaster; }, 16001},
    {[](const DialogTableInfo *t) { return t->type == 5; }, 16003},
    {[](const DialogTableInfo *t) { return t->dbaseSource; }, 16009},
    {[](const DialogTableInfo *t) { return t->wfs; }, 16005},
    {[](const DialogTableInfo *t) { return t->wms; }, 16006},
    {[](const DialogTableInfo *t) { return t->storageClass == 1; }, 16007},
    {[](const DialogTableInfo *t) { return t->fme; }, 16011},
};
constexpr unsigned kOtherTables = 16000;

// Tree items count from 1 and a parent of 0 means a root item, which leaves 0 free to say "not
// found".
int FindRootItem(FwObject tree, const char *text) {
  char item[256];
  for (int i = 1; i <= CountTreeItems(tree); ++i)
    if (GetTreeItemParent(tree, i) == 0 && GetTreeItemText(tree, i, item, sizeof item) >= 0 &&
        std::strcmp(item, text) == 0)
      return i;
  return 0;
}

// Reuses an existing root label. The selection shares label 16004 with a category, and without
// this lookup the heading could appear twice.
int LabelItem(FwObject tree, unsigned label) {
  const char *text = LoadResString(label);
  int item = FindRootItem(tree, text);
  return item ? item : AddTreeItem(tree, 0, text, 0, -1);
}

void ShowView(FwObject dialog) {
  ShowWin(GetDlgCtl(dialog, kCtlTree), g_treeView ? 1 : 0);
  ShowWin(GetDlgCtl(dialog, kCtlList), g_treeView ? 0 : 1);
  SetCtlChecked(GetDlgCtl(dialog, kCtlTreeView), g_treeView ? 1 : 0);
}

}  // namespace

unsigned TableCategoryOf(const DialogTableInfo *t) {
  if (!t) return kOtherTables;
  for (const auto &c : kCategories)
    if (c.admits(t)) return c.label;
  return kOtherTables;
}

void FillTableTree(FwObject dialog) {
  FwObject tree = GetDlgCtl(dialog, kCtlTree);
  const TableListProvider &p = GetTableListProvider();
  struct Entry {
    DialogTableInfo info;
    bool placed = false;
  };
  std::vector<Entry> tables;
  int n = p.tableCount ? p.tableCount() : 0;
  for (int i = 0; i < n; ++i) {
    Entry e;
    if (p.describe && p.nthTable) p.describe(p.nthTable(i), &e.info);
    // Hidden tables are dropped here, so the loops below need not test for them.
    if (!e.info.hidden) tables.push_back(e);
  }
  ClearTree(tree);
  for (const auto &c : kCategories) {
    int label = 0;
    for (auto &e : tables) {
      if (e.placed || !c.admits(&e.info)) continue;
      if (e.info.name && *e.info.name) {
        // The label is made at the first named table, so an empty category leaves no heading.
        if (!label) label = LabelItem(tree, c.label);
        AddTreeItem(tree, label, e.info.name, 0, -1);
      }
      // Placed tables are skipped by later categories and by the last loop, so none appears twice.
      // One without a name is also marked, though it gets no item.
      e.placed = true;
    }
    if (label) ExpandTreeItem(tree, label);
  }
  // The selection is added by its fixed name, apart from the tables collected above.
  if (p.selectionTable && p.selectionTable()) {
    int label = LabelItem(tree, 16004);
    AddTreeItem(tree, label, kSelectionName, 0, -1);
    ExpandTreeItem(tree, label);
  }
  int others = 0;
  for (auto &e : tables) {
    if (e.placed) continue;
    if (!others) others = LabelItem(tree, kOtherTables);
    AddTreeItem(tree, others, e.info.name, 0, -1);
  }
  if (others) ExpandTreeItem(tree, others);
}

void TableListTipText(const char *name, char *out, int size) {
  if (!out || size <= 0) return;
  // Cleared first, so an unknown or empty name gives an empty tip.
  out[0] = 0;
  if (!name || !*name) return;
  const TableListProvider &p = GetTableListProvider();
  int n = p.tableCount ? p.tableCount() : 0;
  for (int i = 0; i < n; ++i) {
    DialogTableInfo info;
    if (p.describe && p.nthTable) p.describe(p.nthTable(i), &info);
    if (info.name && std::strcmp(info.name, name) == 0) {
      // Copies with a limit of 260 bytes, or less when the caller's buffer is smaller.
      strcpyn(out, info.dataFile ? info.dataFile : "", static_cast<std::size_t>(size < 260 ? size : 260));
      return;
    }
  }
}

// An open dialog does not follow this at once; the value is read when ShowView runs.
void SetTableTreeView(bool on) { g_treeView = on; }
bool GetTableTreeView() { return g_treeView; }

int TableListDialogProc(FwObject dialog, FwEvent *event) {
  switch (event->code) {
    case kFwEventCreate:
      FillTableTree(dialog);
      // The flat list is filtered by the listed flag, while the tree leaves out hidden tables, so
      // the two views can differ.
      FillTableListBoxSimple(GetDlgCtl(dialog, kCtlList), [](const DialogTableInfo *t) -> std::uint16_t {
        return t->listed ? 1 : 0;
      });
      ShowView(dialog);
      break;
    case kFwEventCommand:
      switch (event->param) {
        case kFwOk:
        case kFwCancel:
          CloseDialogWindow(dialog);
          break;
        case kCtlTreeView:
          g_treeView = IsCtlChecked(GetDlgCtl(dialog, kCtlTreeView)) != 0;
          ShowView(dialog);
          break;
        case kCtlHelp:
          ShowHelpById(1, GetCurrentDialogId());
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return 0;
}

void RunTableListDialog() {
  RunDialog(kDialogKindModal, kTableListDialogId, kDialogStyle, TableListDialogProc, nullptr);
}

}  // namespace cv
