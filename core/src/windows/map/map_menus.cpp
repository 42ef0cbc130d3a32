// The menus of the front map window: which commands are enabled, checked and what some of
// them say follow the map's state (the selection and whether it may be edited, the editing
// target, node editing, the clipboard, the clip region, the cosmetic layer and the layers).
// Everything is recomputed in one pass, on activation and after every change that can
// alter it; the menu bar is refreshed once at the end of the pass.
//
// Inputs that belong to parts of the program not in this build answer as "none": no
// edited labels, no text character range, no
// window copy through the clipboard, no derived (thematic) layers and no themed grids.
#include <cstdio>
#include <cstring>

#include "windows/edit_menu_texts.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/map/label_placement.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/map/map_window.h"
#include "windows/redistrict/redistricter.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// What the rules read, worked out once per pass.
struct MapMenuFacts {
  bool editTableOk = false;       // an editable layer over a writable table that is not a view
  bool notView = false;           // the editable layer's table is not a view
  bool target = false, targetInLayer = false;
  std::int32_t targetCount = 0;
  bool showsSelection = false;
  int selectedCount = 0;          // readable selected rows, capped at 2
  bool selectedCountKnown = false;
  bool editableSelection = false;
  bool selectionObjectsEditable = false;
  bool cosmeticHasObjects = false;
  bool simple = false;
  bool nodeEditing = false;
  bool reshape = false;
  bool editableLayerDisplayed = true;
  int selectedLabels = 0;         // selected labels, capped at 2
};

LayerRecord *FirstLayer(const MapWindowRecord *map) {
  return static_cast<LayerRecord *>(static_cast<void *>(map->layers.first));
}

// The layer the map takes edits into: the one Set Map Layer made editable.
LayerRecord *MapEditableLayer(const MapWindowRecord *map) {
  LayerRecord *l = map->editable;
  return l && (l->flags & kLayerEditable) ? l : nullptr;
}

bool IsViewTable(const TableRecord *t) { return t && t->storageClass == kClassView; }

bool WindowShowsSelection(FwObject window) {
  TableRecord *selection = GetSelectionTable();
  if (!selection || SelectedRowCount() == 0) return false;
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || r->closing) return false;
  const TableStorage *base = GetTableSourceRecord(selection);
  for (int i = 0; i < r->shownTableCount; ++i) {
    TableRecord *t = r->shownTables[i];
    if (!t || t == kSeamlessEntry) continue;
    if (t == selection || (base && GetTableSourceRecord(t) == base)) return true;
  }
  return false;
}

bool IsBaseRegularLayer(const LayerRecord *l) {
  if (!l->table || (l->flags & kLayerCosmetic) || l->table->seamlessState) return false;
  if (IsRasterOrGridTable(l->table) || IsWmsTable(l->table)) return false;
  const TableStorage *s = GetTableSourceRecord(l->table);
  const TableRecord *owner = s ? GetOwnerTable(s) : nullptr;
  return owner && owner->storageClass == kClassBase;
}

void GatherFacts(FwObject window, MapWindowRecord *map, MapMenuFacts *f) {
  f->selectedLabels = CountSelectedMapLabels(map);
  LayerRecord *editable = MapEditableLayer(map);
  TableRecord *editTable = editable ? editable->table : nullptr;
  if (editable && editTable) {
    f->notView = !IsViewTable(editTable);
    f->editTableOk = f->notView && editTable->access != kAccessReadOnly;
    f->editableLayerDisplayed = IsLayerDisplayed(map, editable);
  } else if (editable && (editable->flags & kLayerCosmetic)) {
    // The cosmetic layer before anything was drawn: its table, made on demand, is an
    // ordinary writable one.
    f->notView = f->editTableOk = true;
    f->editableLayerDisplayed = IsLayerDisplayed(map, editable);
  }
  TableRecord *target = GetEditTargetTable();
  f->target = target != nullptr;
  f->targetCount = f->target ? GetEditTargetCount() : 0;
  f->targetInLayer = f->target && editTable &&
                     (target == editTable || GetTableSourceRecord(target) == GetTableSourceRecord(editTable));

  f->showsSelection = WindowShowsSelection(window);
  if (f->showsSelection) {
    f->selectedCount = CountSelectedRowsCapped(2);
    f->selectedCountKnown = true;
    LayerRecord *layer = GetEditableLayer(window, map);
    f->editableSelection = layer && (layer->flags & kLayerEditable);
  }
  TableRecord *selection = GetSelectionTable();
  f->selectionObjectsEditable = selection && IsObjectEditableTable(selection);
  f->cosmeticHasObjects = MapHasCosmeticObjects(map);
  f->simple = f->editableSelection && GetSelectionSimpleFlag();
  // Node editing needs a simple selection: a selection that grew leaves it.
  if (map->nodeEditing == 1 && !f->simple) map->nodeEditing = 0;
  f->nodeEditing = map->nodeEditing == 1;
  // No text object can have a character range selected in this build.
  f->reshape = f->nodeEditing && f->simple;
}

void Enable(unsigned command, bool on) { EnableFwMenuCommand(command, on ? 1 : 0); }

void EnableAll(std::initializer_list<unsigned> commands, bool on) {
  for (unsigned c : commands) Enable(c, on);
}

// The selected count where the last rules need it and it was not yet read.
int SelectedCount(MapMenuFacts *f) {
  if (!f->selectedCountKnown && (f->target || f->editableSelection)) {
    f->selectedCount = CountSelectedRowsCapped(2);
    f->selectedCountKnown = true;
  }
  return f->selectedCount;
}

void EditCommands(MapWindowRecord *map, MapMenuFacts *f) {
  Enable(111, true);
  Enable(112, true);
  // Save Window As: the window can be saved as an image.
  Enable(609, true);
  // Mail: a picture of the window, or the session.
  Enable(114, true);
  Enable(115, true);
  bool base = false;
  for (LayerRecord *l = FirstLayer(map); l && !base; l = l->next) base = IsBaseRegularLayer(l);
  Enable(307, base);
  bool themed = false;
  // A grid layer shows a grid theme, which Modify changes too.
  for (LayerRecord *l = FirstLayer(map); l && !themed; l = l->next)
    themed = IsThemeLayer(l) || (l->table && IsGridTable(l->table));
  Enable(308, themed);
  UpdateMapToolCommands(map, f->notView ? 1 : 0);
  Enable(312, f->showsSelection);
  Enable(202, f->editableSelection && !f->reshape);

  const bool empty = !GetSelectionTable() || SelectedRowCount() == 0;
  SetFwMenuCommandText(203, LoadResString(empty ? kMsgCopyWindow : kTextEditCopy));
  Enable(203, empty || f->showsSelection);

  if (HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) {
    SetFwMenuCommandText(204, LoadResString(kTextEditPasteWindow));
    Enable(204, true);
  } else {
    SetFwMenuCommandText(204, LoadResString(kTextEditPaste));
    Enable(204, f->notView && (HasClipboardFormat(kFwClipboardNamed, kClipFormatMapObjects) ||
                               HasClipboardFormat(kFwClipboardText, nullptr)));
  }
  // Selected labels: Clear hides them, Get Info restyles one.
  Enable(205, (f->editableSelection && !f->reshape) || f->selectedLabels > 0);
  Enable(206, f->editableSelection);
  Enable(207, (f->showsSelection && f->selectedCount == 1) || f->selectedLabels == 1);

  Enable(1601, f->simple);
  CheckFwMenuCommand(1601, f->nodeEditing ? 1 : 0);
  EnableAll({1602, 1603, 1625, 1604, 1607, 1610, 1619, 1620}, f->editableSelection);
  const bool newObjects = f->editTableOk && f->showsSelection && f->editableLayerDisplayed;
  EnableAll({1606, 1616, 1617, 1618, 1621, 1624, 1627}, newObjects);
  Enable(1622, newObjects && f->targetCount <= 1);
  Enable(1611, f->target);
  const int count = SelectedCount(f);
  Enable(1605, (f->targetInLayer && count != 0 && f->targetCount == 1) || (f->editableSelection && count >= 2));
  EnableAll({1612, 1613, 1614, 1615, 1623}, f->targetInLayer && count != 0);
  Enable(1626, f->editableSelection && count == 1 && f->nodeEditing);
}

void LayerCommands(MapWindowRecord *map) {
  LayerRecord *layer = FirstSelectableLayer(map);
  if (layer) {
    char name[32] = "";
    GetLayerName(layer, name, sizeof name);
    char text[160];
    std::snprintf(text, sizeof text, LoadResString(kMsgSelectAllFrom), name);
    SetFwMenuCommandText(303, text);
    const bool plain = !(layer->table && (layer->table->seamlessState || IsGridTable(layer->table)));
    Enable(303, plain);
  } else {
    SetFwMenuCommandText(303, LoadResString(kTextEditSelectAll));
    Enable(303, false);
  }
  EnableAll({1703, 1704, 1722, 1733}, layer != nullptr);
}

void GroupCommands(FwObject window, MapWindowRecord *map, MapMenuFacts *f) {
  EnableFwMenuGroup(800, 1);
  for (unsigned g : {700u, 900u, 1000u, 1100u}) EnableFwMenuGroup(g, 0);
  // Create Legend frames the map's layers; a 3D window in front greyed it with its group.
  Enable(1903, true);
  EnableAll({819, 820}, f->showsSelection);
  Enable(821, f->selectionObjectsEditable);
  Enable(803, true);    // the digitizer's setup works with or without a tablet
  const DblRect &p = map->previousView;
  Enable(806, p.x2 > p.x1 || p.y2 > p.y1);
  EnableAll({809, 810}, f->cosmeticHasObjects);
  Enable(814, false);   // no edited labels
  Enable(812, f->selectedCount == 1);
  const ObjectRecord *clip = nullptr;
  Enable(813, GetMapClipObject(map, &clip, nullptr) != 0);
  CheckFwMenuCommand(813, IsMapClippingOn(map) ? 1 : 0);
  CheckFwMenuCommand(815, IsAutoscrollOn(window) ? 1 : 0);
  // A 3D map lifts the map's grid layers: it needs one.
  bool grids = false;
  for (LayerRecord *l = FirstLayer(map); l && !grids; l = l->next) grids = l->table && IsGridTable(l->table);
  Enable(817, grids);
  bool regions = false;
  for (LayerRecord *l = FirstLayer(map); l && !regions; l = l->next)
    regions = l->table && !l->table->seamlessState && LayerHasRegions(l);
  if (!regions && map->cosmetic && map->cosmetic->table) regions = LayerHasRegions(map->cosmetic);
  Enable(818, regions);
  // Assigning and picking the target act on a redistricter's base rows, from any map.
  EnableAll({705, 706}, GetRedistrictSession() != 0);
}

}  // namespace

void ActivateMapMenus(MapWindowRecord *map) {
  if (!map) return;
  SetFwMenuWindow(kMapMenuWindow);
}

void UpdateMapWindowMenus(MapWindowRecord *map, FwObject window) {
  if (!map || !window || window != GetFrontWindow()) return;
  // The status bar's panes follow the same state as the commands, and so does the Ruler
  // window's unit and method.
  RefreshMapStatusPanes(window);
  RulerFollowMap(window);
  MapMenuFacts facts;
  GatherFacts(window, map, &facts);
  HoldFwMenuUpdates(1);
  EditCommands(map, &facts);
  LayerCommands(map);
  GroupCommands(window, map, &facts);
  HoldFwMenuUpdates(0);
}

}  // namespace cv
