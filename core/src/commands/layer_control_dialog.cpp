// The Layer Control dialog (template 1800) over the working model: one row of the layer
// list per working layer (row 0 the cosmetic layer), with the boxes visible, editable,
// selectable and automatic labels; buttons switch a box for the selected rows, open the
// label options of a layer, add layers (template 1850), remove them and move them up and
// down. Everything changes only the model; OK applies it (layer_control_model.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/check_list.h"
#include "commands/default_styles_dialog.h"
#include "commands/hotlink_options_dialog.h"
#include "themes/grid_theme_part.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_layers.h"
#include "themes/theme_record.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_settings.h"
#include "windows/map/layer_styles.h"
#include "tables/table_versions.h"
#include "commands/layer_control.h"
#include "commands/layer_control_moves.h"
#include "commands/layer_display_dialog.h"
#include "foundation/message_box.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "windows/redistrict/redistricter.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kLayerControlDialog = 1800;
constexpr unsigned kAddLayerDialog = 1850;
constexpr long kCommandLayerControl = 801;
constexpr unsigned kColumnSettingsText = 5146;

enum LayerControlControl : int {
  kCtlList = 4,
  kCtlVisible = 5, kCtlSelectable = 6, kCtlEditable = 7, kCtlLabels = 8,
  kCtlDisplay = 9, kCtlLabel = 10, kCtlThematic = 11, kCtlAdd = 12, kCtlRemove = 13,
  kCtlUp = 14, kCtlDown = 15, kCtlHelp = 20, kCtlHotlinks = 21, kCtlDefaultStyles = 22,
};
enum AddLayerControl : int { kCtlAddList = 4 };

struct DialogState {
  LayerControlModel *model;
  bool accepted = false;
};

// Row i of the list: 0 the cosmetic layer, then the working layers.
LayerControlEntry *RowEntry(LayerControlModel *m, int row) {
  if (row == 0) return m->cosmetic.get();
  const int i = row - 1;
  return i >= 0 && i < static_cast<int>(m->layers.size()) ? m->layers[static_cast<std::size_t>(i)].get() : nullptr;
}

bool IsCosmetic(const LayerControlEntry *e) { return e && (e->layer.flags & kLayerCosmetic); }

bool IsDerived(const LayerControlEntry *e) { return e && IsThemeLayer(&e->layer); }

// A grid layer shows a grid theme of its own grid, customised as a thematic layer's is.
bool IsGrid(const LayerControlEntry *e) { return e && IsGridThemeLayer(&e->layer); }

std::string RowName(const LayerControlEntry *e) {
  char name[72] = "";
  if (e) GetLayerName(&e->layer, name, 66);
  return IsDerived(e) ? std::string("  ") + name : std::string(name);
}

// The boxes of a row: may change (enabled), checked, drawn normally.
void RowChecks(const LayerControlEntry *e, ListCheckState states[4]) {
  InitListChecks(states, 4);
  if (!e) return;
  const LayerRecord &l = e->layer;
  const bool shown = l.displayMode != kLayerDisplayOff;
  const bool editable = (l.flags & kLayerEditable) != 0;
  SetListCheckEnabled(&states[0], !IsCosmetic(e));
  SetListCheckFlag2(&states[0], shown);
  SetListCheckEnabled(&states[1], (IsCosmetic(e) || CanLayerBeEditable(&l)) && shown);
  SetListCheckFlag2(&states[1], editable && shown);
  SetListCheckEnabled(&states[2], shown && !editable);
  SetListCheckFlag2(&states[2], (l.flags & kLayerSelectable) && shown);
  const bool labels = l.labels != nullptr;
  SetListCheckEnabled(&states[3], labels);
  SetListCheckFlag2(&states[3], labels && (l.labels->flags & kLabelAuto));
}

std::string RowText(const LayerControlEntry *e) {
  ListCheckState states[4];
  RowChecks(e, states);
  char text[160];
  MakeCheckListItemText(text, sizeof text, states, 4, RowName(e).c_str());
  return text;
}

int RowCount(const LayerControlModel *m) { return 1 + static_cast<int>(m->layers.size()); }

// The tip of a row: the layer's whole name (the row may end it in "..."), and for a layer of
// a table's file the file it comes from.
void LayerRowTip(FwObject list, int row, char *text, int size) {
  const auto *s = static_cast<DialogState *>(GetWinData(GetWinParent(list)));
  LayerControlEntry *e = s && s->model ? RowEntry(s->model, row) : nullptr;
  if (!e || size <= 0) return;
  char name[72] = "";
  GetLayerName(&e->layer, name, 66);
  std::string tip = name;
  if (!IsCosmetic(e) && !IsDerived(e) && e->layer.table) {
    char path[262] = "";
    GetTableFileName(e->layer.table, path, 261);
    if (path[0]) tip += std::string("\r\n") + path;
  }
  std::snprintf(text, static_cast<std::size_t>(size), "%s", tip.c_str());
}

bool HoldsVectorObjects(const TableRecord *t) {
  const TableStorage *s = t ? GetTableSourceRecord(t) : nullptr;
  return s && (GetStoreRegionCount(&s->objects) > 0 || GetStoreLineCount(&s->objects) > 0 ||
               GetStorePointCount(&s->objects) > 0);
}

bool CanRemove(LayerControlModel *m, const std::vector<int> &rows);

// The per-layer buttons serve one selected row of a kind they fit: Display every layer;
// Label, HotLinks and Default Styles a plain vector layer (Default Styles only an editable
// one holding objects); Thematic a theme layer or a grid layer.
void UpdateButtons(FwObject dialog, LayerControlModel *m) {
  FwObject list = GetDlgCtl(dialog, kCtlList);
  std::vector<int> rows;
  for (int i = 0; i < CountListItems(list); ++i)
    if (IsListItemSelected(list, i)) rows.push_back(i);
  const LayerControlEntry *e = rows.size() == 1 ? RowEntry(m, rows.front()) : nullptr;
  const TableRecord *t = e ? e->layer.table : nullptr;
  const bool image = t && (IsRasterOrGridTable(t) || IsWmsTable(t));
  const bool derived = e && IsThemeLayer(&e->layer);
  const bool cosmetic = e && (e->layer.flags & kLayerCosmetic);
  const bool plain = e && t && !image && !derived && !cosmetic;
  EnableWin(GetDlgCtl(dialog, kCtlDisplay), e != nullptr);
  EnableWin(GetDlgCtl(dialog, kCtlLabel), plain);
  EnableWin(GetDlgCtl(dialog, kCtlThematic), derived || IsGrid(e));
  EnableWin(GetDlgCtl(dialog, kCtlHotlinks), plain);
  EnableWin(GetDlgCtl(dialog, kCtlDefaultStyles),
            plain && (e->layer.flags & kLayerEditable) && HoldsVectorObjects(t));
  // Remove only where a press would take something away and leave a layer of the map.
  EnableWin(GetDlgCtl(dialog, kCtlRemove), CanRemove(m, rows));
  // Up and Down only where a press would move something.
  int target = 0;
  EnableWin(GetDlgCtl(dialog, kCtlUp), FindLayerMoveTarget(m, rows, false, &target) && CanDropLayerRowsAt(m, rows, target));
  EnableWin(GetDlgCtl(dialog, kCtlDown), FindLayerMoveTarget(m, rows, true, &target) && CanDropLayerRowsAt(m, rows, target));
}

void FillList(FwObject dialog, LayerControlModel *m, const std::vector<int> &select) {
  FwObject list = GetDlgCtl(dialog, kCtlList);
  SuspendListRedraw(list);
  ClearList(list);
  for (int row = 0; row < RowCount(m); ++row) AddListItem(list, -1, RowText(RowEntry(m, row)).c_str());
  ResumeListRedraw(list);
  for (int row : select)
    if (row >= 0 && row < RowCount(m)) SetListSel(list, row, 1);
  UpdateButtons(dialog, m);
}

std::vector<int> SelectedRows(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, kCtlList);
  std::vector<int> rows;
  const int n = CountListItems(list);
  for (int i = 0; i < n; ++i)
    if (IsListItemSelected(list, i)) rows.push_back(i);
  return rows;
}

void RefreshRows(FwObject dialog, LayerControlModel *m) { FillList(dialog, m, SelectedRows(dialog)); }

// ---- Box commands ------------------------------------------------------------------------

void SetVisible(LayerControlEntry *e, bool on) {
  LayerRecord &l = e->layer;
  if (!on) l.displayMode = kLayerDisplayOff;
  else if (IsThemeLayer(&l) || (l.table && IsGridTable(l.table))) l.displayMode = kLayerDisplayValue;
  else if (l.displayMode == kLayerDisplayOff) l.displayMode = kLayerDisplayGraphic;
}

// At most one layer is editable.
void ClearOtherEditable(LayerControlModel *m, const LayerControlEntry *keep) {
  for (int row = 0; row < RowCount(m); ++row) {
    LayerControlEntry *e = RowEntry(m, row);
    if (e && e != keep) e->layer.flags &= ~kLayerEditable;
  }
}

// A plain vector layer of the map: not the cosmetic layer, a theme layer or an image.
bool IsPlainVector(const LayerControlEntry *e) {
  return e && e->layer.table && !IsCosmetic(e) && !IsDerived(e) && !IsRasterOrGridTable(e->layer.table) &&
         !IsWmsTable(e->layer.table);
}

// The theme layers of the base layer at index i of the working list: the rows directly
// above it, nearest first.
std::vector<LayerControlEntry *> ThemeLayersAbove(LayerControlModel *m, int i) {
  std::vector<LayerControlEntry *> above;
  for (int at = i - 1; at >= 0; --at) {
    LayerControlEntry *e = m->layers[static_cast<std::size_t>(at)].get();
    if (!IsDerived(e) || e->layer.table != m->layers[static_cast<std::size_t>(i)]->layer.table) break;
    above.push_back(e);
  }
  return above;
}

// The base layer's theme layers follow its display (kMsgThemesFollowDisplay) or its zoom
// range (kMsgThemesFollowZoom) when the user agrees; the first button agrees.
enum class Follow { kDisplay, kZoom };
void FollowBaseLayer(LayerControlModel *m, const LayerControlEntry *base, Follow what) {
  int index = -1;
  for (std::size_t i = 0; i < m->layers.size(); ++i)
    if (m->layers[i].get() == base) index = static_cast<int>(i);
  if (index < 0 || !IsPlainVector(base)) return;
  const std::vector<LayerControlEntry *> above = ThemeLayersAbove(m, index);
  if (above.empty()) return;
  char name[72] = "";
  GetLayerName(&base->layer, name, 66);
  char text[400];
  std::snprintf(text, sizeof text, LoadResString(what == Follow::kDisplay ? kMsgThemesFollowDisplay : kMsgThemesFollowZoom),
                name);
  const std::string yes = LoadResString(kMsgYesButton), no = LoadResString(kMsgNoButton);
  if (ShowButtonMessage(yes.c_str(), no.c_str(), nullptr, "%s", text) != 0) return;
  const LayerRecord &b = base->layer;
  for (LayerControlEntry *e : above) {
    LayerRecord &l = e->layer;
    if (what == Follow::kDisplay) {
      l.displayMode = b.displayMode != kLayerDisplayOff ? kLayerDisplayValue : kLayerDisplayOff;
      continue;
    }
    l.flags = (l.flags & ~kLayerZoomLayering) | (b.flags & kLayerZoomLayering);
    if (b.flags & kLayerZoomLayering) {
      l.zoomMin = b.zoomMin;
      l.zoomMax = b.zoomMax;
      l.zoomUnit = b.zoomUnit;
    }
  }
}

void ToggleColumn(FwObject dialog, LayerControlModel *m, int command) {
  const std::vector<int> rows = SelectedRows(dialog);
  if (rows.empty()) return;
  const int column = command == kCtlVisible ? 0 : command == kCtlEditable ? 1 : command == kCtlSelectable ? 2 : 3;
  if (column == 1 && rows.size() > 1) {
    ShowMessage("%s", LoadResString(kMsgLayerControlOneEditable));
    return;
  }
  // The first selected row whose box may change sets the new value for all.
  LayerControlEntry *first = nullptr;
  for (int row : rows) {
    ListCheckState states[4];
    RowChecks(RowEntry(m, row), states);
    if (IsListCheckEnabled(&states[column])) {
      first = RowEntry(m, row);
      break;
    }
  }
  if (!first) return;
  LayerRecord &f = first->layer;
  switch (column) {
    case 0: {
      const bool on = f.displayMode == kLayerDisplayOff;
      for (int row : rows)
        if (LayerControlEntry *e = RowEntry(m, row); e && !IsCosmetic(e)) SetVisible(e, on);
      // One base layer shown or hidden: its theme layers may follow.
      if (rows.size() == 1) FollowBaseLayer(m, first, Follow::kDisplay);
      break;
    }
    case 1: {
      const bool was = (f.flags & kLayerEditable) != 0;
      f.flags ^= kLayerEditable;
      if (f.flags & kLayerEditable) f.flags |= kLayerSelectable;
      if (!was) ClearOtherEditable(m, first);
      break;
    }
    case 2: {
      const bool on = !(f.flags & kLayerSelectable);
      for (int row : rows) {
        LayerControlEntry *e = RowEntry(m, row);
        if (!e) continue;
        ListCheckState states[4];
        RowChecks(e, states);
        if (e != first && !IsListCheckEnabled(&states[2])) continue;
        if (on) e->layer.flags |= kLayerSelectable;
        else e->layer.flags &= ~kLayerSelectable;
      }
      break;
    }
    default: {
      const bool on = !(f.labels->flags & kLabelAuto);
      for (int row : rows)
        if (LayerControlEntry *e = RowEntry(m, row); e && e->layer.labels) {
          if (on) e->layer.labels->flags |= kLabelAuto;
          else e->layer.labels->flags &= ~kLabelAuto;
        }
      break;
    }
  }
  RefreshRows(dialog, m);
}

// ---- Adding, removing and moving -------------------------------------------------------

// Points above lines above regions above grids above images.
int KindRank(const LayerRecord &l) {
  const TableRecord *t = l.table;
  if (!t) return 1;
  if (IsGridTable(t)) return 5;
  if (IsRasterOrGridTable(t) || IsWmsTable(t)) return 6;
  const int kind = GetDominantObjectKind(const_cast<TableRecord *>(t));
  return kind >= 1 && kind <= 3 ? kind : 1;
}

int InsertByKind(LayerControlModel *m, LayerControlEntryPtr e) {
  const int rank = KindRank(e->layer);
  auto &layers = m->layers;
  std::size_t at = 0;
  while (at < layers.size() && KindRank(layers[at]->layer) < rank) ++at;
  layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
  return static_cast<int>(at);
}

struct AddState {
  std::vector<std::string> tables;
  std::vector<std::string> chosen;
};

int AddLayerProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<AddState *>(GetWinData(dialog));
  if (!s) return 0;
  FwObject list = GetDlgCtl(dialog, kCtlAddList);
  if (event->code == kFwEventCreate) {
    for (const std::string &t : s->tables) AddListItem(list, -1, t.c_str());
    SetFwFocus(list);
  } else if (event->code == kFwEventCommand) {
    // A double click on a table takes the tables selected then, as OK does.
    const bool take = event->param == 1 || (event->param == kCtlAddList && event->a == kFwNotifyDoubleClick);
    if (take) {
      for (int i = 0; i < CountListItems(list); ++i)
        if (IsListItemSelected(list, i)) s->chosen.push_back(s->tables[static_cast<std::size_t>(i)]);
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    }
  }
  return 0;
}

void AddLayers(FwObject dialog, LayerControlModel *m) {
  AddState s;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (IsTableMappable(t) && t->tableType != kTableCosmetic) s.tables.push_back(t->name);
  RunDialog(kDialogKindModal, kAddLayerDialog, kDialogStyle, AddLayerProc, &s);
  int last = -1;
  for (const std::string &name : s.chosen) {
    LayerControlEntryPtr e = NewAddedLayerEntry(name.c_str());
    if (!e) continue;
    e->layer.owner = m->map;
    last = InsertByKind(m, std::move(e));
  }
  FillList(dialog, m, {last >= 0 ? last + 1 : 1});
}

bool CanRemove(LayerControlModel *m, const std::vector<int> &rows) {
  if (rows.empty() || rows.front() == 0) return false;
  // A table may forbid the user to take its layers out of a map.
  for (int row : rows)
    if (const LayerControlEntry *e = RowEntry(m, row); e && !IsDerived(e) && e->layer.table && e->layer.table->noUserRemoveMap)
      return false;
  // At least one base layer stays.
  int baseLeft = 0;
  for (int row = 1; row < RowCount(m); ++row) {
    const bool chosen = std::find(rows.begin(), rows.end(), row) != rows.end();
    if (!chosen && !IsDerived(RowEntry(m, row))) ++baseLeft;
  }
  return baseLeft > 0;
}

void RemoveLayers(FwObject dialog, LayerControlModel *m) {
  const std::vector<int> rows = SelectedRows(dialog);
  if (!CanRemove(m, rows)) return;
  // The districts' theme layer stays while its redistricting is open.
  for (int row : rows)
    if (const LayerControlEntry *e = RowEntry(m, row);
        e && (IsRedistrictThemeLayer(&e->layer) || (e->origin && IsRedistrictThemeLayer(e->origin)))) {
      ShowMessage("%s", LoadResString(kMsgLayerControlRedistrict));
      return;
    }
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    const int i = *it - 1;
    if (i < 0 || i >= static_cast<int>(m->layers.size())) continue;
    // A base layer goes with the theme layers of its table directly above it.
    int from = i;
    if (!IsDerived(m->layers[static_cast<std::size_t>(i)].get()))
      while (from > 0 && IsDerived(m->layers[static_cast<std::size_t>(from - 1)].get()) &&
             m->layers[static_cast<std::size_t>(from - 1)]->layer.table == m->layers[static_cast<std::size_t>(i)]->layer.table)
        --from;
    m->layers.erase(m->layers.begin() + from, m->layers.begin() + i + 1);
  }
  const int keep = std::min(rows.front(), RowCount(m) - 1);
  FillList(dialog, m, {keep});
}

// Up and Down take the selection to the place a drop there would: the same planner moves
// both.
void MoveLayer(FwObject dialog, LayerControlModel *m, bool down) {
  const std::vector<int> rows = SelectedRows(dialog);
  unsigned why = 0;
  if (!CanMoveLayerRows(m, rows, &why)) {
    ShowMessage("%s", LoadResString(why));
    return;
  }
  int target = 0;
  if (!FindLayerMoveTarget(m, rows, down, &target) || !CanDropLayerRowsAt(m, rows, target)) return;
  FillList(dialog, m, MoveLayerRows(m, rows, target));
}

// A drag of the list's rows: the selection, taken as Up and Down take it, goes below the row
// the drop mark stands under (above every layer for the cosmetic row, or the mark above the
// first row), where a move there keeps the groups whole and the theme layers in order; a
// drop anywhere else moves nothing.
bool CanDragSelection(FwObject dialog, const LayerControlModel *m) {
  unsigned why = 0;
  if (CanMoveLayerRows(m, SelectedRows(dialog), &why)) return true;
  ShowMessage("%s", LoadResString(why));
  return false;
}

void DropLayer(FwObject dialog, LayerControlModel *m, int dropRow) {
  const std::vector<int> rows = SelectedRows(dialog);
  if (!CanDropLayerRowsAt(m, rows, dropRow)) return;
  FillList(dialog, m, MoveLayerRows(m, rows, dropRow));
}

// ---- Per-layer dialogs -------------------------------------------------------------------

void OpenLabelOptions(FwObject dialog, LayerControlModel *m) {
  const std::vector<int> rows = SelectedRows(dialog);
  if (rows.size() != 1) return;
  LayerControlEntry *e = RowEntry(m, rows.front());
  if (!e || IsCosmetic(e) || IsDerived(e)) return;
  bool accepted = false;
  OpenLabelOptionsForLayer(m->window, m->map, &e->layer, &accepted);
  RefreshRows(dialog, m);
}

void OpenDisplayOptions(FwObject dialog, LayerControlModel *m) {
  const std::vector<int> rows = SelectedRows(dialog);
  if (rows.size() != 1) return;
  LayerControlEntry *e = RowEntry(m, rows.front());
  if (!e) return;
  const bool wasEditable = (e->layer.flags & kLayerEditable) != 0;
  const bool wasHidden = e->layer.displayMode == kLayerDisplayOff;
  const bool wasZoomed = (e->layer.flags & kLayerZoomLayering) != 0;
  const double zoomMin = e->layer.zoomMin, zoomMax = e->layer.zoomMax;
  if (RunLayerDisplayDialog(m->map, &e->layer) && !wasEditable && (e->layer.flags & kLayerEditable))
    ClearOtherEditable(m, e);
  // The theme layers of a base layer may follow a new zoom range, or the layer shown again.
  const LayerRecord &l = e->layer;
  const bool zoomed = (l.flags & kLayerZoomLayering) != 0;
  const bool sameZoom = zoomed == wasZoomed && (!zoomed || (l.zoomMin == zoomMin && l.zoomMax == zoomMax));
  if (!sameZoom) FollowBaseLayer(m, e, Follow::kZoom);
  else if (wasHidden && l.displayMode != kLayerDisplayOff) FollowBaseLayer(m, e, Follow::kDisplay);
  RefreshRows(dialog, m);
}

// The one selected row's entry when it is a plain vector layer (not the cosmetic layer,
// a thematic layer or an image); else null.
LayerControlEntry *SelectedVectorLayer(FwObject dialog, LayerControlModel *m) {
  const std::vector<int> rows = SelectedRows(dialog);
  if (rows.size() != 1) return nullptr;
  LayerControlEntry *e = RowEntry(m, rows.front());
  if (!e || IsCosmetic(e) || IsDerived(e) || !e->layer.table) return nullptr;
  if (IsRasterOrGridTable(e->layer.table) || IsWmsTable(e->layer.table)) return nullptr;
  return e;
}

void OpenHotlinks(FwObject dialog, LayerControlModel *m) {
  if (LayerControlEntry *e = SelectedVectorLayer(dialog, m)) RunHotlinkOptions(&e->layer);
  RefreshRows(dialog, m);
}

void OpenDefaultStyles(FwObject dialog, LayerControlModel *m) {
  if (LayerControlEntry *e = SelectedVectorLayer(dialog, m)) RunDefaultStylesDialog(&e->layer);
  RefreshRows(dialog, m);
}

// The theme of the one selected thematic or grid layer, customised on a copy; the apply
// writes it back at the place the layer then has.
void OpenThematic(FwObject dialog, LayerControlModel *m) {
  const std::vector<int> rows = SelectedRows(dialog);
  if (rows.size() != 1) return;
  LayerControlEntry *e = RowEntry(m, rows.front());
  const bool grid = IsGrid(e);
  if (!e || (!grid && (!IsDerived(e) || !e->origin || !e->layer.theme))) return;
  // A grid layer's theme is read from its grid as the layer draws it, unless this dialog
  // has edited it already.
  ThemeRecord *loaded = grid && !e->editedTheme ? LoadGridThemeFromLayer(&e->layer) : nullptr;
  if (grid && !e->editedTheme && !loaded) {
    PostError(4, kMsgGridThemeNotRead, e->layer.table->name, nullptr);
    return;
  }
  const ThemeRecord *current = e->editedTheme ? e->editedTheme : loaded ? loaded : e->layer.theme;
  int index = -1;
  for (int i = 0; i < GetMapLayerCount(m->map) && index < 0; ++i)
    if (GetMapLayer(m->map, i) == e->origin) index = i;
  ThemeWizardRecord record;
  record.window = m->window;
  record.layerIndex = index;
  record.wizardMode = 0;
  record.fresh = 0;
  record.showFrameOption = 1;
  GetMapUnitContext(m->map, &record.unitContext);
  record.theme = loaded ? loaded : DuplicateTheme(current);
  if (!record.theme) return;
  if (CustomiseTheme(&record) && record.accepted) {
    FreeThemeHandle(&e->editedTheme);
    e->editedTheme = record.theme;
    record.theme = nullptr;
    e->themeChanged = e->themeChanged || record.changed != 0;
  }
  FreeThemeHandle(&record.theme);
  FreeThemeHandle(&record.backup);
  RefreshRows(dialog, m);
}

int LayerControlProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<DialogState *>(GetWinData(dialog));
  if (!s) return 0;
  LayerControlModel *m = s->model;
  if (event->code == kFwEventCreate) {
    FwObject list = GetDlgCtl(dialog, kCtlList);
    int widths[2] = {200, 20};
    LoadIntListFromMessage(kColumnSettingsText, widths, 2);
    // Rows are dragged to a new place as Up and Down move them.
    AttachCheckList(list, widths[0], widths[1], 1);
    SetCheckListRowTip(list, LayerRowTip);
    FillList(dialog, m, {1});
    return 0;
  }
  if (event->code == kFwEventUser && event->param == kCheckListDragStart) {
    SetCheckListDragBlocked(GetDlgCtl(dialog, kCtlList), CanDragSelection(dialog, m) ? 0 : 1);
    return 0;
  }
  if (event->code == kFwEventUser && event->param == kCheckListDrop) {
    CheckListDrag drag{};
    GetListControlDragInfo(GetDlgCtl(dialog, kCtlList), &drag);
    DropLayer(dialog, m, drag.dropItem);
    UpdateButtons(dialog, m);
    return 0;
  }
  if (event->code == kFwEventDestroyed) {
    DestroyListControl(GetDlgCtl(dialog, kCtlList));
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      s->accepted = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlVisible: case kCtlSelectable: case kCtlEditable: case kCtlLabels:
      ToggleColumn(dialog, m, static_cast<int>(event->param));
      break;
    case kCtlList: {
      if (event->a == kFwNotifySelChange) UpdateButtons(dialog, m);
      // A click on a box the row lets change (no Shift or Ctrl held) works its column as
      // the column's button does: the click reaches here as the list's notification.
      CheckListClick click{-1, -1, -1, {2, 2, 1}, 0};
      GetListControlInfo(GetDlgCtl(dialog, kCtlList), &click);
      ForgetCheckListClick(GetDlgCtl(dialog, kCtlList));
      static constexpr int kColumnCommands[4] = {kCtlVisible, kCtlEditable, kCtlSelectable, kCtlLabels};
      if ((event->a == kFwNotifySelChange || event->a == kFwNotifyClicked) && click.item >= 0 && click.box >= 0 &&
          click.box < 4 && !click.modifier && IsListCheckEnabled(&click.state))
        ToggleColumn(dialog, m, kColumnCommands[click.box]);
      break;
    }
    case kCtlLabel:
      OpenLabelOptions(dialog, m);
      break;
    case kCtlAdd:
      AddLayers(dialog, m);
      break;
    case kCtlRemove:
      RemoveLayers(dialog, m);
      break;
    case kCtlUp: case kCtlDown:
      MoveLayer(dialog, m, event->param == kCtlDown);
      break;
    case kCtlDisplay:
      OpenDisplayOptions(dialog, m);
      break;
    case kCtlThematic:
      OpenThematic(dialog, m);
      break;
    case kCtlHotlinks:
      OpenHotlinks(dialog, m);
      break;
    case kCtlDefaultStyles:
      OpenDefaultStyles(dialog, m);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

int LayerControlMenuCommand(long id) {
  if (id == kCommandLayerControl) return RunLayerControlFromMenu(GetFrontWindow());
  return kMenuCommandNotMine;
}

}  // namespace

int RunLayerControlFromMenu(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  LayerControlModel model;
  // A failed copy is posted; the dialog still shows what it has, and applies nothing.
  BuildLayerControlModel(window, map, &model);
  DialogState state{&model};
  RunDialog(kDialogKindModal, kLayerControlDialog, kDialogStyle, LayerControlProc, &state);
  if (!state.accepted) return 1;
  return ApplyLayerControl(&model);
}

void InstallLayerControlCommand() {
  AddMenuCommandHandler(LayerControlMenuCommand);
}

}  // namespace cv
