// Launching a layer's HotLink: a click of the HotLink tool collects the targets the enabled
// HotLinks of the layers give for the objects and the label under it (HotLinks for labels
// from the label, for objects from the object; a target of a row counted once);
// one is opened, several are offered in the chooser, a list of "label: target" lines. The target comes from
// table data, so nothing is opened before the user agreed to open exactly that text.
// Tables, programs and workspaces are opened by the system itself through the statements a
// user would type; anything else goes to the desktop's opener as one argument of an
// argument vector (the shell layer installs it), never through a command shell.
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "windows/map/hotlink_chooser.h"
#include "windows/map/label_placement.h"
#include "windows/map/map_labels.h"
#include "windows/map/map_tools.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "language/interpreter/statement_text.h"
#include "tables/table_record.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

HotlinkLaunchHooks g_hooks;
std::string g_feedback;   // what the pointer's feedback shows now

bool EndsWithNoCase(const std::string &s, const char *tail) {
  const std::size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

bool IsAddress(const std::string &s) {
  return s.find("://") != std::string::npos || s.rfind("mailto:", 0) == 0;
}

// The HotLink's value for the row, with the table's current row kept.
bool EvaluateHotlink(TableRecord *table, const MapHotlink *h, std::int32_t rowId, std::string *out) {
  MemHandle code = ParseExpressionText(h->expression, 0);
  void *tables[1] = {table};
  if (!code || !ResolveExpressionNames(1, tables, &code)) {
    if (code) ffree2(&code);
    return false;
  }
  SavedRow saved;
  SaveCurrentRow(&saved, table);
  bool ok = false;
  const std::int32_t row = RowIdToRowNumber(table, rowId, nullptr);
  char text[1024] = "";
  if (row > 0 && FetchRow(table, kFetchRow, row))
    ok = EvaluateToText(static_cast<const ExpressionCode *>(code), text, sizeof text, 0) != 0;
  RestoreCurrentRow(&saved);
  ffree2(&code);
  if (ok) *out = text;
  return ok;
}

}  // namespace

void SetHotlinkLaunchHooks(const HotlinkLaunchHooks &hooks) { g_hooks = hooks; }

int LaunchLayerHotlink(LayerRecord *layer, std::int32_t rowId, int onLabel) {
  if (!layer || !layer->table) return 0;
  const MapHotlink *h = nullptr;
  for (int i = 0; i < GetLayerHotlinkCount(layer) && !h; ++i) {
    const MapHotlink *c = GetLayerHotlink(layer, i);
    if (c && c->enabled && (c->mode == 2 || c->mode == (onLabel ? 0 : 1))) h = c;
  }
  if (!h) return 0;
  return LaunchTableHotlink(layer->table, h, rowId);
}

int LaunchTableHotlink(TableRecord *table, const MapHotlink *h, std::int32_t rowId, FwObject window, int layerId) {
  std::string target;
  if (!ResolveHotlinkTarget(table, h, rowId, &target)) return 0;
  HotlinkOrigin origin;
  origin.window = window;
  origin.table = table;
  origin.row = rowId;
  origin.layerId = layerId;
  return OpenHotlinkTarget(target, &origin);
}

int ResolveHotlinkTarget(TableRecord *table, const MapHotlink *h, std::int32_t rowId, std::string *out) {
  if (!table || !h || !h->expression[0] || !out) return 0;
  std::string target;
  if (!EvaluateHotlink(table, h, rowId, &target)) return 0;
  while (!target.empty() && target.back() == ' ') target.pop_back();
  const std::size_t lead = target.find_first_not_of(' ');
  if (lead == std::string::npos) return 0;
  target.erase(0, lead);
  if (h->relative && target[0] != '/' && !IsAddress(target)) {
    char path[300] = "";
    GetTableFileName(table, path, sizeof path);
    std::string folder = path;
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos) target = folder.substr(0, slash + 1) + target;
  }
  *out = target;
  return 1;
}

int OpenHotlinkTarget(const std::string &target, const HotlinkOrigin *origin) {
  if (target.empty()) return 0;
  // Table data chose the target: the user sees exactly what would be opened first.
  char question[1400];
  std::snprintf(question, sizeof question, "%s", LoadResString(kMsgConfirmHotlink));
  std::string text = question;
  const std::size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, target);
  if (ShowButtonMessage(LoadResString(kMsgOpenButton), LoadResString(kMsgCancelButton), nullptr, "%s",
                        text.c_str()) != 0)
    return 0;
  // Only a launch the user agreed to is told; a program the target runs reads it.
  if (origin && g_hooks.recordLaunch)
    g_hooks.recordLaunch(static_cast<std::int64_t>(origin->window), origin->table ? origin->table->name : "",
                         origin->row, origin->layerId, target.c_str());
  const bool isTable = EndsWithNoCase(target, ".tab");
  if (isTable || EndsWithNoCase(target, ".lxx") || EndsWithNoCase(target, ".wor")) {
    char quoted[600];
    if (!QuoteStatementLiteral(target.c_str(), quoted, sizeof quoted)) return 0;
    const std::string statement = std::string(isTable ? "Open Table " : "Run Application ") + quoted;
    return RunStatementText(statement.c_str(), 1) ? 1 : 0;
  }
  if (!g_hooks.openTarget) {
    PostError(4, kMsgStatementNotAvailable, "HotLink", nullptr);
    return 0;
  }
  std::string buffer = target;
  buffer.push_back(0);
  return g_hooks.openTarget(&buffer[0]) == 33 ? 1 : 0;
}

int CollectHotlinkTargetsAt(FwObject window, int x, int y, std::size_t limit, std::vector<HotlinkTarget> *out) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !out) return 0;
  out->clear();
  // The objects under the point, each with its own layer and row id, and the label shown
  // there: only a layer that offers the HotLink tool (drawn at this zoom, selectable or
  // editable, with an enabled HotLink) gives targets.
  const IntPoint point{x, y};
  std::vector<MapHit> hits;
  CollectHitsAtPoint(window, &point, kHitObjects, &hits);
  const PlacedLabel *label = FindShownLabelAt(map, DblPoint{static_cast<double>(x), static_cast<double>(y)});
  // A seamless layer's HotLinks read the catalogue's rows: a member's label gives none.
  if (label && label->member) label = nullptr;
  const auto full = [&] { return limit && out->size() >= limit; };
  // The HotLinks of the layer that fit a hit (labels: modes 0 and 2; objects: 1 and 2),
  // one entry per distinct target of a row and layer.
  const auto collect = [&](LayerRecord *layer, std::int32_t rowId, bool onLabel, int layerNumber) {
    for (int k = 0; k < GetLayerHotlinkCount(layer) && !full(); ++k) {
      const MapHotlink *h = GetLayerHotlink(layer, k);
      if (!h || !h->enabled || !(h->mode == 2 || h->mode == (onLabel ? 0 : 1))) continue;
      HotlinkTarget t;
      if (!ResolveHotlinkTarget(layer->table, h, rowId, &t.text)) continue;
      t.table = layer->table;
      t.layer = layer;
      t.row = rowId;
      t.layerNumber = layerNumber;
      bool seen = false;
      for (const HotlinkTarget &e : *out)
        seen = seen || (e.text == t.text && e.row == t.row && e.layerNumber == t.layerNumber);
      if (seen) continue;
      char text[512] = "";
      if (GetLayerLabelText(layer, layer->table, t.row, nullptr, text, sizeof text)) t.label = text;
      out->push_back(std::move(t));
    }
  };
  for (int l = 0; l < GetMapLayerCount(map) && !full(); ++l) {
    LayerRecord *layer = GetMapLayer(map, l);
    if (!layer || !layer->table || !LayerHasActiveHotlinks(layer, map)) continue;
    if (label && label->layer == layer) collect(layer, label->row, true, l + 1);
    for (const MapHit &hit : hits)
      if (!full() && hit.kind == 3 && hit.layer == layer && hit.table == layer->table) collect(layer, hit.row, false, l + 1);
  }
  return static_cast<int>(out->size());
}

namespace {

struct ChooserState {
  const std::vector<HotlinkTarget> *targets = nullptr;
  int chosen = -1;
};

int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *state = static_cast<ChooserState *>(GetWinData(dialog));
  if (!state) return 0;
  switch (event->code) {
    case kFwEventCreate: {
      FwObject list = GetDlgCtl(dialog, kChooserList);
      for (const HotlinkTarget &t : *state->targets) {
        const std::string line = t.label + ": " + t.text;
        AppendListBoxItem(list, line.c_str());
      }
      SetListBoxSelection(list, 0, 1);
      break;
    }
    case kFwEventCommand: {
      const int id = static_cast<int>(event->param);
      if (id == 1) {
        state->chosen = GetListSelIndex(GetDlgCtl(dialog, kChooserList));
        CloseDialogWindow(dialog);
      } else if (id == 2) {
        CloseDialogWindow(dialog);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

int RunHotlinkChooser(const std::vector<HotlinkTarget> &targets) {
  if (targets.size() < 2) return targets.empty() ? -1 : 0;
  ChooserState state;
  state.targets = &targets;
  RunDialog(kDialogKindModal, kHotlinkChooserDialog, kDialogStyle, ChooserProc, &state);
  return state.chosen >= 0 && state.chosen < static_cast<int>(targets.size()) ? state.chosen : -1;
}

int HotlinkPointerFeedback(FwObject window, int x, int y) {
  std::vector<HotlinkTarget> targets;
  const int count = CollectHotlinkTargetsAt(window, x, y, 2, &targets);
  if (count == 1) g_feedback = targets.front().text;
  else if (count > 1) g_feedback = LoadResString(kMsgSeveralHotlinks);
  else g_feedback.clear();
  // The tool's found form while something would open under the pointer.
  SetToolCursor(window, kToolHotlink, count > 0 ? 1 : 0);
  if (const auto set = GetDialogShellHooks().setStatusBarText) set(g_feedback.c_str());
  return count;
}

const char *GetHotlinkFeedbackText() { return g_feedback.c_str(); }

int HotlinkClickAt(FwObject window, int x, int y) {
  std::vector<HotlinkTarget> targets;
  const int count = CollectHotlinkTargetsAt(window, x, y, 0, &targets);
  if (count == 0) return 0;
  // Several targets under the click: the user chooses one first.
  const int chosen = count == 1 ? 0 : RunHotlinkChooser(targets);
  if (chosen < 0) return 0;
  const HotlinkTarget &t = targets[static_cast<std::size_t>(chosen)];
  HotlinkOrigin origin;
  origin.window = window;
  origin.table = t.table;
  origin.row = t.row;
  origin.layerId = t.layerNumber;
  return OpenHotlinkTarget(t.text, &origin);
}

}  // namespace cv
