// WindowID, WindowInfo and WindowDrawInfo: finding a window from a number (0 the front
// window, an id, the numbers of the single windows, or a position in the window list)
// and reporting its title, type, placement, state and settings. Attributes whose window
// layer is not built (map, browser, layout and graph contents, print and export records,
// workspace text) say "not available yet".
#include <cstdio>
#include <string>

#include "foundation/value_slot.h"
#include "windows/browser/browser_window.h"
#include "windows/graph/graph_window.h"
#include "language/builtins/builtin_table.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "windows/tool_windows/info_window.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "tables/table_record.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "windows/lexaform_window.h"
#include "windows/tool_windows/ruler_window.h"
#include "foundation/units.h"
#include "windows/registry/window_snap_state.h"
#include "windows/workspace_table_statements.h"
#include "windows/workspace_writer.h"
#include "foundation/message_ids.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

constexpr int kRowWindowInfo = 66;
constexpr int kRowWindowId = 93;
constexpr int kRowWindowDrawInfo = 234;
WindowInfoHook g_infoHook = nullptr;

// Window ids and handles are pointer-wide: an Integer while they fit, else a LargeInt.
void SetId(Value *slot, std::int64_t n) {
  FreeValue(slot);
  *slot = Value{};
  if (n >= INT32_MIN && n <= INT32_MAX) {
    slot->tag = kTagInteger;
    slot->u.integer = static_cast<std::int32_t>(n);
  } else {
    slot->tag = kTagLargeInt;
    slot->u.largeInt = n;
  }
}

void PostNoWindow(long long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", n);
  PostError(4, kMsgNoWindowNumbered, text, nullptr);
}

bool CountedDocument(int t) { return (t >= 1 && t <= 4) || t == 27 || t == 28; }
bool CountedAll(int t) {
  switch (t) {
    case 14: case 16: case 18: case 20: case 21: case 22: case 23: case 26: case 30: return false;
    default: return true;
  }
}

}  // namespace

// The window a number names, with its type; false (648 posted) when none. Windows without
// an object of their own (the help window, the statement window) answer window 0.
bool ResolveWindowArgument(std::int64_t n, FwObject *window, int *type) {
  *window = 0;
  *type = 0;
  if (n == 0) {
    *window = GetFrontWindow();
    if (!*window) {
      PostNoWindow(0);
      return false;
    }
    GetWindowTypeAndData(*window, type, nullptr);
    return true;
  }
  if (IsWindowInList(static_cast<FwObject>(n))) {
    *window = static_cast<FwObject>(n);
    GetWindowTypeAndData(*window, type, nullptr);
    return true;
  }
  switch (n) {
    case 1001: *type = kWinReserved5; return true;
    case 1002: *window = GetLexaformWindow(); *type = kWinLexaform; return true;
    case 1003: *window = GetSingleWindow(kSingleMessage); *type = kWinMessage; break;
    case 1007: *window = CreateRulerWindow(nullptr); *type = kWinRuler; break;
    case 1008: *window = CreateInfoWindow(nullptr); *type = kWinInfo; break;
    case 1009: *window = GetSingleWindow(kSingleThemeLegend); *type = kWinThemeLegend; break;
    case 1010: *window = GetSingleWindow(kSingleStatistics); *type = kWinStatistics; break;
    case 1011:
      *window = static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame));
      *type = kWinFrame;
      return true;
    case 1004: case 1005: case 1006:
      PostNoWindow(n);
      return false;
    default: break;
  }
  if (*type) {
    if (*window) return true;
    PostNoWindow(n);
    return false;
  }
  if (n >= -32767 && n <= 32767) {
    int wanted = n > 0 ? static_cast<int>(n) : static_cast<int>(-n);
    int seen = 0;
    for (auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(GetWindowList()->first)); r; r = r->next) {
      if (n > 0 ? !CountedDocument(r->type) : !CountedAll(r->type)) continue;
      if (++seen == wanted) {
        *window = r->window;
        *type = r->type;
        return true;
      }
    }
  }
  PostNoWindow(n);
  return false;
}

namespace {

int SpecialNumberOf(int type) {
  switch (type) {
    case 5: return 1001;
    case 7: return 1002;
    case 8: return 1003;
    case 11: return 1007;
    case 12: return 1008;
    case 13: return 1009;
    case 15: return 1010;
    case 17: return 1011;
    default: return type;
  }
}

double InPaperUnits(double inches) {
  double out = inches;
  int unit = GetUnitsInForce(kUnitKindPaper);
  if (unit != kUnitInch) ConvertUnits(&out, unit, inches, kUnitInch);
  return out;
}

int ArgumentAsInt64(Value *v, const BuiltinFunctionRow *row, int k, std::int64_t *out) {
  if (!ValueToInt64(v, out)) return PostBadArgument(row, k);
  return 1;
}

int EvalWindowId(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int64_t n = 0;
  if (!ArgumentAsInt64(slot, row, 1, &n)) return 0;
  if (n == 0 && !GetFrontWindow()) {
    SetId(slot, 0);
    return 1;
  }
  FwObject w = 0;
  int type = 0;
  if (!ResolveWindowArgument(n, &w, &type)) return 0;
  SetId(slot, w);
  return 1;
}

int EvalWindowInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int64_t n = 0;
  if (!ArgumentAsInt64(slot, row, 1, &n)) return 0;
  std::int16_t code = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  if (code < 1 || code > 48 || code == 2) return PostArgumentOutOfRange(row, 2);
  FwObject w = 0;
  int type = 0;
  if (!ResolveWindowArgument(n, &w, &type)) return 0;
  double x = 0, y = 0, width = 0, height = 0;
  if (w) GetWindowPlacementInches(w, &x, &y, &width, &height);
  switch (code) {
    case 1: {
      char title[256] = "";
      if (type == kWinLexaform && !w) strcpyn(title, LoadResString(3136), sizeof title);
      else if (w) GetWinText(w, title, sizeof title);
      SlotText(slot, title);
      return 1;
    }
    case 3: SlotSmall(slot, SpecialNumberOf(type)); return 1;
    case 4: SlotFloat(slot, InPaperUnits(width)); return 1;
    case 5: SlotFloat(slot, InPaperUnits(height)); return 1;
    case 6: SlotFloat(slot, InPaperUnits(x)); return 1;
    case 7: SlotFloat(slot, InPaperUnits(y)); return 1;
    case 8: SlotLogical(slot, w != 0 && w == GetFrontWindow()); return 1;
    case 9: SlotSmall(slot, w ? GetAppWindowShowState(w) : 0); return 1;
    case 10:
      // A map's cosmetic table: made now when nothing was drawn yet, so that the name
      // answered can be used at once (Select, Insert Into ...).
      if (type == kWinMap) {
        MapWindowRecord *map = GetMapRecord(w);
        LayerRecord *cosmetic = map ? CreateCosmeticLayer(w, map) : nullptr;
        if (!cosmetic || !cosmetic->table) return 0;
        SlotText(slot, cosmetic->table->name);
        return 1;
      }
      if (BrowserRecord *browser = type == kWinBrowser ? GetBrowserRecord(w) : nullptr) {
        SlotText(slot, browser->table ? browser->table->name : "");
        return 1;
      }
      if (type == kWinLayout) {
        TableRecord *layoutTable = GetLayoutTable(w);
        if (!layoutTable) return 0;
        SlotText(slot, layoutTable->name);
        return 1;
      }
      // A graph names the table it charts.
      if (type == kWinGraph) {
        GraphWindowRecord *graph = GetGraphRecord(w);
        if (!graph || !graph->table) return 0;
        SlotText(slot, graph->table->name);
        return 1;
      }
      // A 3D window: the map window its texture is drawn from, which stands only while it
      // draws (the window keeps the map's statements, not the map): 0 at any other time.
      if (type == kWin3DMap) {
        SetId(slot, 0);
        return 1;
      }
      if (IsDocumentWindowType(type) && type != kWinLexaform && type != kWinTextAlt) break;
      if (type == kWinThemeLegend) {
        SetId(slot, 0);
        return 1;
      }
      // The ruler's distances as its two lines show them, for a program to read back.
      if (type == kWinRuler) {
        SlotText(slot, RulerText().c_str());
        return 1;
      }
      SlotText(slot, "");
      return 1;
    case 11:
      if (type == kWinReserved5) SlotLogical(slot, true);
      else SlotLogical(slot, w != 0 && IsAppWindowShown(w));
      return 1;
    // The native handle of the window's framework object (0 for the single windows
    // without one), and the framework object itself.
    case 12: SetId(slot, w ? GetWinAttr(w, kFwAttrNativeWindow) : 0); return 1;
    case 13: SetId(slot, w); return 1;
    case 14: {
      // The statements that recreate the window where it stands, with the tables it shows,
      // as a workspace keeps it (kept within 32767 bytes). A window that cannot be written
      // (a single window without a window object, a kind without statements) answers the
      // empty text, and what its writer said on the way means nothing to the caller.
      std::string text;
      SavedErrors saved;
      SaveErrors(&saved);
      if (!w || !ComposeWindowWorkspaceText(w, kMapWriteBelow32K, &text)) text.clear();
      RestoreErrors(&saved);
      SlotText(slot, text.c_str());
      return 1;
    }
    case 15:
      // The statements that make a copy of the window, each kind by its own writer; a
      // window over a query's result is written too, as its copy is.
      if (type == kWinMap) {
        std::string text;
        MapWindowRecord *map = GetMapRecord(w);
        if (!map || !MapWindowStatementsText(w, map, kWindowCloneFlags, &text)) return 0;
        SlotText(slot, text.c_str());
        return 1;
      }
      if (type == kWinLayout) {
        std::string text;
        if (!WriteLayoutWindowStatements(w, &text, 0, 0)) return 0;
        SlotText(slot, text.c_str());
        return 1;
      }
      if (type == kWinBrowser) {
        // Written as a map's copy is: a browser of a query's result is written too.
        std::string text;
        const int wasSaving = SavingQueries();
        SetSavingQueries(1);
        const bool written = WriteBrowserWindowStatements(w, &text);
        SetSavingQueries(wasSaving);
        if (!written) return 0;
        SlotText(slot, text.c_str());
        return 1;
      }
      // The other windows (graphs, legends, the tool windows): the statements of the
      // window copy, as the clipboard gets them.
      if (w && type != kWinFrame && type != kWinLexaform && type != kWinReserved5) {
        std::string text;
        if (!ComposeWindowWorkspaceText(w, kWindowWriteQueries, &text)) return 0;
        SlotText(slot, text.c_str());
        return 1;
      }
      break;
    case 16: SlotLogical(slot, IsWindowClosable(w) != 0); return 1;
    case 17: SlotLogical(slot, IsAutoscrollOn(w) != 0); return 1;
    case 18: SlotLogical(slot, IsSmartPanOn(w) != 0); return 1;
    case 19: {  // Snap Mode: false for windows that do not snap
      int mode = 0;
      SlotLogical(slot, QuerySnapMode(w, &mode) && mode != 0);
      return 1;
    }
    case 20: {
      int pixels = 0;
      if (!GetSnapThreshold(w, &pixels)) {
        PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
        return 0;
      }
      SlotSmall(slot, pixels);
      return 1;
    }
    default:
      if (g_infoHook) {
        const int answered = g_infoHook(w, type, code, slot);
        if (answered >= 0) return answered;
      }
      break;
  }
  char what[64];
  std::snprintf(what, sizeof what, "WindowInfo(%d)", code);
  PostError(4, kMsgFunctionNotAvailable, what, nullptr);
  return 0;
}

// Window types that NumAllWindows leaves out: the floating tool and picker windows.
bool IsToolOrPickerType(int type) {
  switch (type) {
    case 14: case 16: case 18: case 20: case 21: case 22: case 23: case 26: case 30: return true;
    default: return false;
  }
}

// FrontWindow, NumWindows and NumAllWindows: argument-less questions about the window list.
int EvalWindowState(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  *slot = Value{};
  if (BuiltinId(row) == 1026) {  // FrontWindow
    SetId(slot, static_cast<std::int64_t>(GetFrontWindow()));
    return 1;
  }
  const bool all = BuiltinId(row) == 1057;
  int count = 0;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    const int t = r->type;
    if (all ? (IsDocumentWindowType(t) && !IsToolOrPickerType(t))
            : (t == 1 || t == 2 || t == 3 || t == 4 || t == 27 || t == 28))
      ++count;
  }
  SlotSmall(slot, count);
  return 1;
}

// WindowDrawInfo(window, code): 1 whether the window's drawing time is captured (only while
// the "-CaptureDrawTime" switch is on), 2 the last captured drawing time in seconds.
int EvalWindowDrawInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int64_t n = 0;
  if (!ArgumentAsInt64(slot, row, 1, &n)) return 0;
  std::int16_t code = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  if (code < 1 || code > 2) return PostArgumentOutOfRange(row, 2);
  FwObject w = 0;
  int type = 0;
  if (!ResolveWindowArgument(n, &w, &type)) return 0;
  if (code == 1) SlotLogical(slot, w != 0 && IsDrawTimeCaptured(w));
  else SlotFloat(slot, w ? GetLastDrawTime(w) : 0.0);
  return 1;
}

}  // namespace

void SetWindowInfoExtraHook(WindowInfoHook hook) { g_infoHook = hook; }

void InstallWindowInfoFunctions() {
  RegisterBuiltinHandler(kRowWindowInfo, EvalWindowInfo);
  RegisterBuiltinHandler(kRowWindowId, EvalWindowId);
  RegisterBuiltinHandler(kRowWindowDrawInfo, EvalWindowDrawInfo);
  for (const char *name : {"FrontWindow", "NumWindows", "NumAllWindows"}) {
    const int row = FindBuiltinRow(name);
    if (row >= 0) RegisterBuiltinHandler(row, EvalWindowState);
  }
}

}  // namespace cv
