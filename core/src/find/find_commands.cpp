// The Find command (305) and the geocoding command (407). Find asks for the table and
// column to search (set-up dialog 3520) when none is remembered or the match dialog's
// Respecify... asks again, takes the address in the match dialog, and shows the place found
// in a map window: the map is centred on it and a symbol marks it in the map's cosmetic
// layer, with the statements a user could type (Set Map ... Center, Create Point Into
// Window), so they are checked and recorded like any other. Geocoding always asks (set-up
// dialog 3600): the Find table, the table whose rows get points and its address column;
// then every row is searched, automatically under the progress meter or in the match
// dialog, and the counts are reported. Find Selection (306, and 312 for the front map
// alone) brings the selected objects into view.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/table_lists.h"
#include "foundation/error_stack.h"
#include "find/find_engine.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/message_box.h"
#include "dialogs/progress_meter.h"
#include "tables/table_hooks.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "language/statements/statement_files.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr long kCmdFind = 305;
constexpr long kCmdGeocode = 407;
constexpr long kCmdFindSelection = 306;
constexpr long kCmdFindSelectionInFrontMap = 312;

// The front map window that shows the table, or null.
FwObject MapShowingTable(const TableRecord *table) {
  WindowCursor cursor;
  for (FwObject w = NextDocWindow(true, &cursor); w; w = NextDocWindow(false, &cursor)) {
    int type = 0;
    void *data = nullptr;
    if (!GetWindowTypeAndData(w, &type, &data) || type != kWinMap || !data) continue;
    auto *map = static_cast<MapWindowRecord *>(data);
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      const LayerRecord *layer = GetMapLayer(map, i);
      if (layer && layer->table == table) return w;
    }
  }
  return 0;
}

// The row found is announced to the table's windows, so a browser of it scrolls there.
void AnnounceFoundRow(const FindRequest *r) {
  if (!r->table || r->foundRowId <= 0) return;
  BroadcastTableNotice(r->table, kNoticeFoundRow, r->foundRowId);
}

}  // namespace

// Brings the row found into the table's browsers, centres the map on the place found and
// marks it with the request's symbol (font and bitmap symbols too): in the window the
// command was given when it is a map of the table, else in a map of the table.
int ShowFoundPlace(const FindRequest *r, FwObject preferred) {
  AnnounceFoundRow(r);
  FwObject window = 0;
  if (preferred) {
    int type = 0;
    void *data = nullptr;
    if (GetWindowTypeAndData(preferred, &type, &data) && type == kWinMap && data) {
      auto *map = static_cast<MapWindowRecord *>(data);
      for (int i = 0; i < GetMapLayerCount(map) && !window; ++i) {
        const LayerRecord *layer = GetMapLayer(map, i);
        if (layer && layer->table == r->table) window = preferred;
      }
    }
  }
  if (!window && r->table) window = MapShowingTable(r->table);
  if (!window) return 1;  // no map of the table: the place is reported, not shown
  DblPoint at{};
  FoundPointInCurrentCoords(r, &at);
  const long id = static_cast<long>(window);
  char statement[256];
  std::snprintf(statement, sizeof statement, "Set Map Window %ld Center (%.17g, %.17g)", id, at.x, at.y);
  if (!RunStatementText(statement, 1)) return 0;
  std::snprintf(statement, sizeof statement, "Create Point Into Window %ld (%.17g, %.17g) ", id, at.x, at.y);
  return RunStatementText((statement + SymbolClauseText(r->symbol)).c_str(), 1) ? 1 : 0;
}

int ShowFoundPlace(const FindRequest *r) { return ShowFoundPlace(r, 0); }

int RunFindCommand() {
  // The window the command was given: the front window when it is a map or a browser.
  FwObject front = GetFrontDocWindow();
  int type = 0;
  void *data = nullptr;
  if (!front || !GetWindowTypeAndData(front, &type, &data) || (type != kWinMap && type != kWinBrowser)) front = 0;
  int show = 1;
  bool ask = false;
  for (;;) {
    FindSettings &remembered = RememberedFindSettings();
    LoadFindPlacementPreferences(&remembered);
    FindRequest request;
    if (ask || !InitFindRequest(&request, 0)) {
      if (!RunFindSetupDialog(0, static_cast<long>(front), &show)) return 1;  // cancelled: nothing to find
      request = FindRequest{};
      if (!InitFindRequest(&request, 0)) return 0;
    }
    request.matching = 2;
    request.statementMode = 0;
    request.step = 1;
    const int found = RunFindSearch(&request);
    ask = request.setupNeeded != 0;  // Respecify... asks for the table again
    int ok = 1;
    if (found && show) ok = ShowFoundPlace(&request, front);
    FreeFindRequest(&request);
    if (!ask || found) return ok;
  }
}

namespace {

// The target's unsaved edits are saved first (a map may have to be made for it); 0 when
// the user would rather not.
int SettleTargetEdits(TableRecord *target) {
  if (!GetTableEngineHooks().hasUnsavedEdits || !GetTableEngineHooks().hasUnsavedEdits(target)) return 1;
  const std::string text = ExpandResText(kMsgSaveBeforeGeocoding, {target->name});
  if (!AskTwoButtonQuestion(LoadResString(kMsgFindSaveButton), LoadResString(kMsgFindCancelButton), nullptr,
                            text.c_str()))
    return 0;
  return RunStatementText((std::string("Commit Table ") + target->name).c_str(), 1) ? 1 : 0;
}

struct GeocodeProgress {
  FindRequest *request;
};

std::uint16_t GeocodeStep(ProgressState *state) {
  auto *g = static_cast<GeocodeProgress *>(state->operation);
  FindRequest *r = g->request;
  // Rows for a fifth of a second at a time, so that Stop is heard.
  const std::uint32_t start = DialogTicks();
  const std::int32_t before = r->geocoded + r->failed + r->skipped;
  while (!r->done && DialogTicks() - start < 20) GeocodeNextRow(r, 0);
  UpdateProgress(state, 1.0, r->geocoded + r->failed + r->skipped - before, 0);
  if (r->done) SetProgressComplete(state, 1);
  return r->done ? 0 : 1;  // 1: more to do
}

const char *GeocodeStatusText(ProgressState *state, char *buffer) {
  auto *g = static_cast<GeocodeProgress *>(state->operation);
  std::snprintf(buffer, 256, LoadResString(kMsgFindGeocodeStatus), static_cast<long>(g->request->geocoded),
                static_cast<long>(g->request->failed), static_cast<long>(g->request->skipped));
  return buffer;
}

}  // namespace

int RunGeocodeCommand() {
  // Geocoding always asks: the rows to geocode are chosen afresh each time.
  if (!RunFindSetupDialog(1, 0, nullptr)) return 1;
  FindSettings &remembered = RememberedFindSettings();
  LoadFindPlacementPreferences(&remembered);
  FindRequest request;
  if (!InitFindRequest(&request, 1)) {
    FreeFindRequest(&request);
    return 0;
  }
  // "Selection": the rows selected now, in the table they belong to.
  const bool selectionOnly = StringsEqualNoCase(remembered.targetTable, kSelectionName);
  TableRecord *target = nullptr;
  if (selectionOnly) {
    for (TableRecord *t = FirstOpenTable(0); t && !target; t = t->next)
      if (!t->hidden && t->storageClass == kClassBase && TableHoldsSelection(t)) target = t;
  } else if (remembered.targetTable[0]) {
    target = FindTable(remembered.targetTable);
  }
  if (!target || target == request.table || remembered.addressColumn < 0 ||
      remembered.addressColumn >= target->columnCount) {
    FreeFindRequest(&request);
    return 0;
  }
  if (!SettleTargetEdits(target)) {
    FreeFindRequest(&request);
    return 1;  // the user kept the edits: nothing is geocoded
  }
  const std::string targetName = target->name;
  target = FindTable(targetName.c_str());
  if (!target) {
    FreeFindRequest(&request);
    return 0;
  }
  if (selectionOnly) {
    const std::int32_t rows = GetTableRowCount(target);
    for (std::int32_t n = 1; n <= rows; ++n) {
      const std::int32_t id = RowNumberToRowId(target, n);
      if (id > 0 && IsRowSelected(target, id)) request.onlyRows.push_back(id);
    }
    std::sort(request.onlyRows.begin(), request.onlyRows.end());
    if (request.onlyRows.empty()) {
      FreeFindRequest(&request);
      return 0;
    }
  }
  request.targetTable = target;
  request.addressColumn = remembered.addressColumn;
  request.refineTextColumn = request.refineTable ? remembered.refineTextColumn : -1;
  request.resultColumn = remembered.resultColumn < target->columnCount ? remembered.resultColumn : -1;
  request.displayColumn = remembered.displayColumn < target->columnCount ? remembered.displayColumn : -1;
  request.skipOption = remembered.skipOption;
  request.matching = remembered.geocodeMatching == 2 ? 2 : 1;
  request.statementMode = 0;
  int ok = BeginGeocodeRun(&request);
  bool stopped = false;
  if (!ok) EndGeocodeRun(&request);  // lets go of what the start took (a map it made)
  if (ok) {
    if (request.matching == 2) {
      stopped = !RunGeocodeMatchDialog(&request);
    } else {
      GeocodeProgress g{&request};
      ProgressState state{};
      const std::int32_t rows = GetTableRowCount(request.targetTable);
      InitProgressState(&state, &g, LoadResString(kMsgFindGeocodeTitle), kProgressStop, rows > 0 ? rows : 1);
      state.text = GeocodeStatusText;
      RunProgressOperation(&state, GeocodeStep);
      stopped = IsProgressCancelled(&state) != 0 && !request.done;
    }
    if (!EndGeocodeRun(&request)) {
      // A row that could not be written: the error says why, and the table is as it was.
      FreeFindRequest(&request);
      return 0;
    }
    char text[512];
    std::snprintf(text, sizeof text, LoadResString(kMsgGeocodeReport),
                  LoadResString(stopped ? kMsgGeocodeStopped : kMsgGeocodeCompleted),
                  static_cast<long>(request.geocoded), static_cast<long>(request.failed),
                  static_cast<long>(request.skipped));
    ShowMessage("%s", text);
  }
  FreeFindRequest(&request);
  return ok;
}

namespace {

int FindMenuCommand(long id) {
  if (id == kCmdFind) return RunFindCommand();
  if (id == kCmdGeocode) return RunGeocodeCommand();
  // Find Selection: the maps of the selection's table, or only the front map. Nothing
  // selected, or no map showing it, leaves the views as they are.
  if (id == kCmdFindSelection) {
    ShowSelectionInMaps(0, 1);
    return 1;
  }
  if (id == kCmdFindSelectionInFrontMap) {
    FwObject front = GetFrontDocWindow();
    if (front && GetMapRecord(front)) ShowSelectionInMaps(front, 1);
    return 1;
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallFindCommands() { AddMenuCommandHandler(FindMenuCommand); }

}  // namespace cv
