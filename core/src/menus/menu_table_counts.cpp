// What the table-dependent command states count: each open table (the selection's table
// first) tested once per rule, and the facts about windows, selection and servers the rules
// read besides. The tests are the table engine's where it has one; the few the menus alone
// ask are here.
#include <cstring>

#include "windows/map/label_placement.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "menus/menu_refresh.h"
#include "menus/menu_records.h"
#include "menus/menus_internal.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_menus.h"
#include "queries/queries.h"
#include "tables/edits/row_edit.h"
#include "drivers/server_driver_abi.h"
#include "servers/server_layer.h"
#include "tables/table_versions.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/info_window.h"

namespace cv {

namespace {

ReportWriterProbe g_reportWriterProbe = nullptr;

bool Base(const TableRecord *t) { return t->storageClass == kClassBase && !t->special; }
bool Join(const TableRecord *t) { return t->storageClass == kClassJoin; }
bool ReadOnly(const TableRecord *t) { return t->access == kAccessReadOnly || t->noUserEdit; }
bool Seamless(const TableRecord *t) { return t->tableType == kTableSeamless; }

const TableStorage *Storage(const TableRecord *t) { return GetTableSourceRecord(t); }

bool PlainBase(const TableRecord *t) { return Base(t) && !ReadOnly(t) && !Seamless(t); }

bool PendingEdits(const TableRecord *t) {
  const TableStorage *s = Storage(t);
  return s && s->editStore;
}

bool LinkedRemote(const TableRecord *t) {
  if (t->special) return false;
  const TableStorage *s = Storage(t);
  if (!s || !(s->dbmsLinked || s->source.kind == kSourceKindRemote)) return false;
  return (Base(t) && !PendingEdits(t)) || t->storageClass == kClassView;
}

bool Deletable(const TableRecord *t) { return IsWritableOrRasterTable(t) != 0; }

bool PointStore(const TableRecord *t) {
  if (!IsMappableTable(t)) return false;
  const TableStorage *s = Storage(t);
  return s && GetStorePointCount(&s->objects) > 0;
}

bool MappedObjects(const TableRecord *t) {
  return IsMappableTable(t) && t->columns && !Seamless(t) && t->tableType != kTableRaster;
}

bool PointTarget(const TableRecord *t) {
  if (t->tableType != kTableOrdinary || ReadOnly(t) || t->special || Join(t)) return false;
  const TableStorage *s = Storage(t);
  if (!IsMappableTable(t) && s && s->dbmsLinked) return false;
  return Base(t);
}

void CountTable(const TableRecord *t, bool listed, MenuTableCounts *c) {
  ++c->tables;
  const bool mappable = IsMappableTable(t) != 0;
  if (!t->noUserClose) ++c->closable;
  if (IsMapObjectTable(t)) ++c->mapObjects;
  if (IsBrowsableTable(t)) ++c->browsable;
  if (IsObjectEditableTable(t)) ++c->objectEditable;
  if (PlainBase(t)) ++c->plainBaseTables;
  if (mappable) ++c->mappable;
  if (mappable && (Base(t) || Join(t))) {
    ++c->joinable;
    ++c->notCurrentTarget;
  }
  if ((PlainBase(t) || Join(t)) && !ReadOnly(t)) ++c->editable;
  if (t->tableType == kTableOrdinary && !Join(t) && !t->special) ++c->ordinaryNotJoin;
  if (PointTarget(t)) ++c->pointTargets;
  if (PlainBase(t) && mappable) ++c->plainMappedBase;
  if (IsPlainImageTable(t)) ++c->images;
  if (IsPlainRasterOrGridTable(t)) ++c->rasters;
  if (HasNumericColumn(t)) ++c->numericColumns;
  if (LinkedRemote(t)) ++c->linkedRemote;
  if (Deletable(t)) {
    ++c->deletable;
    ++c->relocatable;
  }
  const TableStorage *s = Storage(t);
  if (PlainBase(t) && !(s && s->dbmsLinked)) ++c->packable;
  ++c->groupable;
  if (TableHasQueryDefinition(t)) ++c->queries;
  if (PointStore(t)) ++c->pointStores;
  if (IsWmsTable(t)) ++c->wms;
  if (MappedObjects(t)) ++c->mappedObjects;
  if (IsWfsTable(t)) ++c->wfs;
  if (IsCleanWfsTable(t)) ++c->cleanWfs;
  if (IsFmeTable(t)) ++c->fme;
  if (IsVersionedDbmsTable(t)) ++c->versioned;
  if (listed && IsNonSeamlessBaseTable(t)) {
    ++c->baseTables;
    // Values typed into the Info window and not written yet are edits of the table too:
    // Save Table writes them first.
    if (PendingEdits(t) || InfoHoldsTypedValues(t)) {
      ++c->editedBase;
      ++c->revertible;
    }
  }
}

}  // namespace

void SetReportWriterProbe(ReportWriterProbe probe) { g_reportWriterProbe = probe; }

MenuTableCounts CountMenuTables() {
  MenuTableCounts c;
  TableRecord *selection = GetSelectionTable();
  // The selection's table goes first while rows are selected; a table whose selection was
  // emptied (an undo took its selected rows away) is counted in its place with the others.
  const bool selectionFirst = selection && !selection->hidden && SelectedRowCount() > 0;
  // Counted first, it is still one of the open tables when it is one of them (rows of a
  // table clicked in its browser or map): an edited table stays savable while rows of it
  // are selected.
  bool opened = false;
  for (TableRecord *t = FirstOpenTable(0); t && !opened; t = t->next) opened = t == selection;
  if (selectionFirst) CountTable(selection, opened, &c);
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next) {
    if (t->hidden || (selectionFirst && t == selection)) continue;
    CountTable(t, true, &c);
  }
  return c;
}

MenuRefreshFacts GatherMenuRefreshFacts() {
  MenuRefreshFacts f;
  f.layoutListed = IsWindowTypeOpen(kWinLayout);
  f.mapEverActive = GetTopWindowOfType(kWinMap) != 0 || IsWindowTypeOpen(kWinMap);
  f.reportWriter = g_reportWriterProbe && g_reportWriterProbe();
  // Mail goes through the desktop's mail composer (which says so when there is none).
  f.mail = true;
  // The server layer is asked only when it is already up: refreshing never loads drivers.
  if (DbmsLayer *layer = GetDbmsLayer()) {
    f.dbms = 1;
    for (DbmsConnection *c = layer->connections; c; c = c->next) ++f.connections;
  }
  TableRecord *selection = GetSelectionTable();
  const std::uint32_t selected = selection ? SelectedRowCount() : 0;
  // Rows selected, or labels of the front map.
  const MapWindowRecord *front = GetMapRecord(GetFrontWindow());
  f.anySelection = selected > 0 || (front && CountSelectedMapLabels(front) > 0);
  f.selectionNotEmpty = selected > 0;
  f.selectionTable = selection;
  f.selectionSize = selected > 2 ? 2 : static_cast<int>(selected);
  f.editTargetCount = GetEditTargetCount();
  return f;
}

void SendFrontWindowRefresh() {
  // Notice 4 asks the front window to set its own commands again; with no document window
  // the default handler sets the states of no window.
  SendFrontWindowCommand(kNoticeRefreshMenus);
}

void ResetToolCommandStates() {
  // The tools; 1738 (the table picker) is no tool and stays as the table rules set it.
  for (std::uint32_t c = 1702; c <= 1737; ++c) EnableMenuCommand(c, 0);
  EnableMenuCommand(1701, 1);
  // The select tool becomes current (only when it is not: choosing a tool is not free).
  if (GetCurrentMapTool() != CommandToTool(1701)) SetCurrentToolByCommand(1701);
}

}  // namespace cv
