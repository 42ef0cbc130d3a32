// The small window statements: Open Window, Close Window, Set Window (placement, title,
// show state, Show/Hide, Front, SysMenuClose, Time, the display quality of maps: Enhanced
// and Smooth), the old Show/Hide forms, Set Next
// Document, Set Application Window, StatusBar, Set ProgressBars and ProgressBar.
// The help window is the desktop's viewer of help files (help_window_statements.cpp); the
// Lexaform window is the terminal, which is always open.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/tool_windows/status_bar.h"
#include "themes/cart_legend.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "app/close_prompts.h"
#include "statements/command_info/command_info.h"
#include "foundation/error_stack.h"
#include "windows/tool_windows/info_window.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/message_ids.h"
#include "language/statements/statements_internal.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/graphics/graphics.h"
#include "statements/command_info/program_notifiers.h"
#include "language/programs/programs.h"
#include "dialogs/progress_meter.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "windows/layout/layout_window.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"
#include "windows/lexaform_window.h"
#include "statements/windows/help_window_statements.h"
#include "windows/map/map_window.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/statistics/statistics_window.h"
#include "themes/theme_legend.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_snap_state.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

SetWindowClauseHook g_extraClause = nullptr;
SetWindowCommitHook g_extraCommit = nullptr;

// A window named by word or number: its id (0 for the windows without one) and type. In
// compile mode nothing is looked for or made: a window named by its number may be opened
// by an earlier statement of the text, and its type is unknown (-1).
constexpr int kTypeUnknown = -1;
// The table picker has a word but no number of its own.
constexpr long kTableListNumber = -29;
struct WindowTarget {
  FwObject window = 0;
  int type = 0;
  long number = 0;
};

FwObject Frame() { return static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame)); }

long WindowWord() {
  const Token *t = CurrentToken();
  if (!t || t->tag != kTokenKeyword) return 0;
  switch (static_cast<std::uint16_t>(t->u.integer)) {
    case kKwCorvane: return 1011;
    case kKwHelp: return 1001;
    case kKwLexaform: return 1002;
    case kKwMessage: return 1003;
    case kKwRuler: return 1007;
    case kKwInfo: return 1008;
    case kKwLegend: return 1009;
    case kKwStatistics: return 1010;
    case kKwTablelist: return kTableListNumber;
    default: return 0;
  }
}

void PostNotAvailable(const char *what) { PostError(4, kMsgStatementNotAvailable, what, nullptr); }

void PostWindowNumber(unsigned id, long long n) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld", n);
  PostError(4, id, text, nullptr);
}

// The window clause after the word Window: a window word or a number.
int ParseTarget(WindowTarget *t) {
  if (IsKeyword(kKwWindow)) NextToken();
  long word = WindowWord();
  if (word) {
    NextToken();
    t->number = word;
  } else {
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    t->number = n;
  }
  if (IsCompileMode()) {
    switch (t->number) {
      case 1011: t->type = kWinFrame; return 1;
      case 1002: t->type = kWinLexaform; return 1;
      case 1003: t->type = kWinMessage; return 1;
      case 1001: t->type = kWinReserved5; return 1;
      case 1007: t->type = kWinRuler; return 1;
      case 1008: t->type = kWinInfo; return 1;
      case 1009: t->type = kWinThemeLegend; return 1;
      case 1010: t->type = kWinStatistics; return 1;
      case kTableListNumber: t->type = kWinReserved29; return 1;
      default: t->type = kTypeUnknown; return 1;
    }
  }
  switch (t->number) {
    case 1011: t->window = Frame(); t->type = kWinFrame; return 1;
    case 1002: t->window = GetLexaformWindow(); t->type = kWinLexaform; return 1;
    case 1003: t->window = CreateMessageWindow(); t->type = kWinMessage; return t->window != 0;
    case 1001: t->type = kWinReserved5; return 1;
    case 1007: t->window = CreateRulerWindow(nullptr); t->type = kWinRuler; return t->window != 0;
    case 1008: t->window = CreateInfoWindow(nullptr); t->type = kWinInfo; return t->window != 0;
    case 1009: t->window = CreateThemeLegendWindow(); t->type = kWinThemeLegend; return t->window != 0;
    case 1010: t->window = CreateStatisticsWindow(); t->type = kWinStatistics; return t->window != 0;
    case kTableListNumber: t->type = kWinReserved29; return 1;
    default: break;
  }
  if (!IsWindowInList(static_cast<FwObject>(t->number))) {
    PostWindowNumber(kMsgBadWindowHandle, t->number);
    return 0;
  }
  t->window = static_cast<FwObject>(t->number);
  GetWindowTypeAndData(t->window, &t->type, nullptr);
  return 1;
}

// ---- Open Window / Close Window ---------------------------------------------------------------

int RunOpenWindowStatement(int) {
  WindowTarget t;
  if (!ParseTarget(&t)) return 0;
  if (t.type == kWinReserved5) return ShowHelpWindow(1);
  if (IsCompileMode()) return 1;
  switch (t.type) {
    case kWinMessage: ShowMessageWindow(1); return 1;
    case kWinRuler:
      ShowToolWindow(t.window, 1);
      // Shown over a map: it measures the map in front.
      if (FwObject front = GetFrontDocWindow()) RulerTrackWindow(front, 1);
      if (RulerWindowRecord *rec = GetRulerRecord()) RulerRedraw(t.window, rec, 1);
      return 1;
    case kWinLexaform:
      ShowLexaformWindow(1);
      return IsLexaformWindowShown();
    case kWinStatistics: case kWinThemeLegend: case kWinInfo: ShowToolWindow(t.window, 1); return 1;
    case kWinFrame: SetToolWindowsVisible(1); return 1;  // the application with its tool windows
    case kWinReserved29: return ShowSpecialWindow(kWinReserved29, 0, 1) > 0 ? 1 : 0;
    default:
      PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
      return 1;
  }
}

int RunCloseWindowStatement(int) {
  WindowTarget t;
  if (!ParseTarget(&t)) return 0;
  bool interactive = false;
  if (IsKeyword(kKwInteractive)) {
    NextToken();
    interactive = true;
  }
  if (t.type == kWinReserved5) return ShowHelpWindow(0);
  if (IsCompileMode()) return 1;
  switch (t.type) {
    case kWinMap: case kWinBrowser: case kWinLayout: case kWinGraph: case kWinCartLegend:
    case kWin3DMap:
      // Interactive: the user is warned about work the window would lose and may keep it
      // (the statement still succeeds, as Close Table Interactive does).
      CloseDocumentWindow(t.window, interactive);
      return 1;
    case kWinMessage: ShowMessageWindow(0); return 1;
    case kWinRuler: case kWinStatistics: ShowToolWindow(t.window, 0); return 1;
    case kWinThemeLegend: case kWinInfo: {
      // The Theme Legend window only hides; a Create Legend window closes. The Info
      // window writes its pending edits back and hides.
      WindowEvent e{};
      e.code = kEvClose;
      DispatchWindowEvent(t.window, &e);
      // An Info window holding a value it cannot write stays open (the write posted why).
      return t.type == kWinInfo && IsWindowShown(t.window) ? 0 : 1;
    }
    case kWinLexaform: ShowLexaformWindow(0); return 1;
    case kWinFrame: SetToolWindowsVisible(0); return 1;
    case kWinReserved29: return 1;   // the table picker is modal: it is never open here
    default:
      PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
      return 1;
  }
}

// ---- Placement clauses ------------------------------------------------------------------------

// A paper distance in inches: the value, then an optional Units clause (inches without).
int ParseInches(double *inches) {
  double v = 0;
  if (!ParseDoubleClause(&v)) return 0;
  std::int16_t unit = kUnitInch;
  if (IsKeyword(kKwUnits)) {
    if (!ParseUnitsClause(kUnitKindPaper, &unit)) return 0;
  }
  if (unit != kUnitInch) ConvertUnits(&v, kUnitInch, v, unit);
  *inches = v;
  return 1;
}

int ParsePosition(double *x, double *y) {
  if (!ParsePointClause(x, y)) return 0;
  std::int16_t unit = kUnitInch;
  if (IsKeyword(kKwUnits)) {
    if (!ParseUnitsClause(kUnitKindPaper, &unit)) return 0;
  }
  if (unit != kUnitInch) {
    ConvertUnits(x, kUnitInch, *x, unit);
    ConvertUnits(y, kUnitInch, *y, unit);
  }
  return 1;
}

bool IsDocumentKind(int type) {
  return (type >= 1 && type <= 4) || type == kWinCartLegend || type == kWin3DMap;
}

// ---- Set Window -------------------------------------------------------------------------------

// The display quality clauses of Set Window: Enhanced [On | Off] and Smooth followed by
// any of Vector (None | Antialias), Text (None | Antialias), Image (None | Low | High).
// -1 for what is not given.
struct SmoothingClauses {
  int enhanced = -1, text = -1, image = -1, vector = -1;
  bool Given() const { return enhanced >= 0 || text >= 0 || image >= 0 || vector >= 0; }
};

int ParseSmoothItems(SmoothingClauses *out) {
  bool any = false;
  for (;;) {
    int *field = nullptr;
    const char *what = nullptr;
    if (IsKeyword(kKwVector)) {
      field = &out->vector;
      what = "Smooth Vector (None, Antialias)";
    } else if (IsKeyword(kKwText)) {
      field = &out->text;
      what = "Smooth Text (None, Antialias)";
    } else if (IsKeyword(kKwImage)) {
      field = &out->image;
      what = "Smooth Image (None, Low, High)";
    } else {
      break;
    }
    const bool image = field == &out->image;
    NextToken();
    if (IsKeyword(kKwNone)) *field = 0;
    else if (!image && IsKeyword(kKwAntialias)) *field = 1;
    else if (image && IsKeyword(kKwLow)) *field = 1;
    else if (image && IsKeyword(kKwHigh)) *field = 2;
    else {
      PostError(4, kMsgValueOutOfRange, what, nullptr);
      return 0;
    }
    NextToken();
    any = true;
  }
  if (!any) PostError(4, kMsgValueOutOfRange, "Smooth (Vector, Text, Image)", nullptr);
  return any ? 1 : 0;
}

// Maps, layouts and browsers draw with a display quality of their own.
bool DrawsSmooth(int type) { return type == kWinMap || type == kWinLayout || type == kWinBrowser; }

int RunSetWindowStatement(int) {
  WindowTarget t;
  if (!ParseTarget(&t)) return 0;
  if (t.type == kWinReserved5) return RunSetHelpWindow();
  double x = 0, y = 0, w = 0, h = 0;
  bool hasPos = false, hasW = false, hasH = false;
  int state = -1, show = -1, front = 0, sysClose = -1, timeOn = -1, autoscroll = -1, scrollBars = -1;
  bool hasTitle = false, titleDefault = false;
  char *title = nullptr;
  // Snap [Mode [On | Off]] [Threshold (n | Default)]: -1 not given; threshold -2 default.
  int snapMode = -1, snapThreshold = -1;
  // A map window's Smart Pan switch: -1 not given.
  int smartPan = -1;
  FontStyle font{};
  bool hasFont = false;
  SmoothingClauses smoothing;
  char infoTable[32] = "";
  std::int32_t infoRow = 0;
  bool hasInfoRow = false;
  int readOnly = -1;   // ReadOnly 1, Default Access 0, -1 not given
  int ok = 1;
  for (;;) {
    const Token *tok = CurrentToken();
    if (!tok || tok->tag != kTokenKeyword) break;
    unsigned id = static_cast<std::uint16_t>(tok->u.integer);
    if (id == kKwPosition) {
      NextToken();
      if (!ParsePosition(&x, &y)) { ok = 0; break; }
      if (!CheckWindowPlacementInches(x, 0, 0, "Position x") || !CheckWindowPlacementInches(y, 1, 0, "Position y")) {
        ok = 0;
        break;
      }
      hasPos = true;
    } else if ((id == kKwWidth || id == kKwHeight) && t.type == kWinRuler && !IsCompileMode()) {
      // The ruler's size follows its text.
      PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
      ok = 0;
      break;
    } else if (id == kKwWidth) {
      NextToken();
      if (!ParseInches(&w) || !CheckWindowPlacementInches(w, 0, 1, "Width")) { ok = 0; break; }
      hasW = true;
    } else if (id == kKwHeight) {
      NextToken();
      if (!ParseInches(&h) || !CheckWindowPlacementInches(h, 1, 1, "Height")) { ok = 0; break; }
      hasH = true;
    } else if (id == kKwMin || id == kKwMax || id == kKwRestore) {
      NextToken();
      state = id == kKwMin ? 1 : id == kKwMax ? 2 : 0;
    } else if (id == kKwShow || id == kKwHide) {
      NextToken();
      show = id == kKwShow ? 1 : 0;
    } else if (id == kKwFront) {
      NextToken();
      front = 1;
    } else if (id == kKwTitle) {
      NextToken();
      ffree2(&title);
      hasTitle = true;
      if (IsKeyword(kKwDefault)) {
        NextToken();
        titleDefault = true;
      } else {
        titleDefault = false;
        if (!ParseTextHandle(&title)) { ok = 0; break; }
      }
    } else if (id == kKwSysmenuclose) {
      NextToken();
      sysClose = ParseOnOff(1);
    } else if (id == kKwAutoscroll) {
      // A setting of map windows; any other window ignores it.
      NextToken();
      autoscroll = ParseOnOff(1);
    } else if (id == kKwScrollbars && (t.type == kWinMap || t.type == kWinCartLegend || t.type == kTypeUnknown)) {
      NextToken();
      scrollBars = ParseOnOff(1);
    } else if (id == kKwTime) {
      NextToken();
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) { ok = 0; break; }
      timeOn = n != 0;
    } else if (id == kKwFont) {
      // The windows that show their text in a font of their own take it as a change of
      // their default style (the statement window, browsers); maps and layouts take it
      // as the text style of what is drawn in them; the frame ignores it; any other
      // kind of window keeps no font and the statement refuses the clause.
      if (!ParseFontClause(&font)) { ok = 0; break; }
      if (t.type != kWinLexaform && t.type != kWinBrowser && t.type != kWinMap && t.type != kWinLayout &&
          t.type != kWinFrame && t.type != kTypeUnknown) {
        PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
        ok = 0;
        break;
      }
      hasFont = t.type != kWinFrame;
    } else if (id == kKwSnap) {
      NextToken();
      // Only maps and layouts snap; checked before anything of the statement applies.
      if (t.type != kWinMap && t.type != kWinLayout && t.type != kTypeUnknown) {
        PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
        ok = 0;
        break;
      }
      if (IsKeyword(kKwMode)) {
        NextToken();
        snapMode = ParseOnOff(1);
      }
      if (IsKeyword(kKwThreshold)) {
        NextToken();
        if (IsKeyword(kKwDefault)) {
          NextToken();
          snapThreshold = -2;
        } else {
          std::int32_t n = 0;
          if (!ParseLongClause(&n)) { ok = 0; break; }
          if (!IsCompileMode() && (n < 0 || n > 50)) {
            PostError(4, kMsgValueOutOfRange, "Snap Threshold (0 to 50)", nullptr);
            ok = 0;
            break;
          }
          snapThreshold = n;
        }
      }
    } else if (id == kKwEnhanced || id == kKwSmooth) {
      // Checked before anything of the statement applies.
      if (t.type != kTypeUnknown && !DrawsSmooth(t.type)) {
        PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
        ok = 0;
        break;
      }
      NextToken();
      if (id == kKwEnhanced) smoothing.enhanced = ParseOnOff(1) ? 1 : 0;
      else if (!ParseSmoothItems(&smoothing)) { ok = 0; break; }
    } else if (id == kKwSmart && (t.type == kWinMap || t.type == kWinCartLegend || t.type == kTypeUnknown)) {
      NextToken();
      if (!ExpectKeyword(kKwPan)) { ok = 0; break; }
      smartPan = ParseOnOff(1) ? 1 : 0;
    } else if (id == kKwTable && (t.type == kWinInfo || t.type == kTypeUnknown)) {
      // Table name Rec n: the Info window shows that row.
      NextToken();
      if (!ParseFromTableName(infoTable) || !ExpectKeyword(kKwRec) || !ParseLongClause(&infoRow)) { ok = 0; break; }
      hasInfoRow = true;
    } else if ((id == kKwReadonly || id == kKwDefault) && (t.type == kWinInfo || t.type == kTypeUnknown)) {
      // ReadOnly, Default Access: whether the Info window lets its rows be edited.
      NextToken();
      if (id == kKwDefault && !ExpectKeyword(kKwAccess)) { ok = 0; break; }
      readOnly = id == kKwReadonly ? 1 : 0;
    } else if ((id == kKwReadonly || id == kKwDefault) && t.type != kWinBrowser && t.type != kWinThemeLegend &&
               t.type != kWinCartLegend && t.type != kWinGraph) {
      PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
      ok = 0;
      break;
    } else if (id == kKwEndOfStatement) {
      break;
    } else if (int handled = g_extraClause ? g_extraClause(id, t.window, t.type) : -1;
               handled >= 0) {
      // A clause another layer reads (the printer and export items of the output layer).
      if (!handled) { ok = 0; break; }
    } else if (IsStatementStartToken(tok)) {
      // The next statement of the text (a window's statements follow one another).
      break;
    } else {
      // Font, ScrollBars, Snap ... belong to windows not built.
      std::string what = std::string("Set Window ") + KeywordText(id);
      PostNotAvailable(what.c_str());
      ok = 0;
      break;
    }
  }
  // The printer and export items read above are applied with the rest, or dropped with
  // a statement that fails.
  bool extraPending = g_extraCommit != nullptr;
  auto finish = [&](int result) {
    if (extraPending) g_extraCommit(t.window, result);
    extraPending = false;
    ffree2(&title);
    return result;
  };
  if (!ok) return finish(0);
  if (IsCompileMode()) {
    // Only read: the window is the one the run finds, and nothing read is applied.
    if (extraPending) g_extraCommit(t.window, 0);
    extraPending = false;
    ffree2(&title);
    return 1;
  }
  TableRecord *infoRowTable = nullptr;
  if (hasInfoRow) {
    if (t.type != kWinInfo) {
      PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
      return finish(0);
    }
    infoRowTable = FindTable(infoTable);
    if (!infoRowTable) {
      PostTableNotOpen(kMsgTableNotOpen, infoTable);
      return finish(0);
    }
  }
  if (state >= 0 && !IsDocumentKind(t.type) && t.type != kWinFrame && t.type != kWinLexaform) {
    PostError(4, kMsgStateNotAllowed, nullptr, nullptr);
    return finish(0);
  }
  if (show >= 0 && IsDocumentKind(t.type)) {
    PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
    return finish(0);
  }
  if (t.type == kWinLexaform && !t.window && IsLexaformWindowShown()) {
    // Shown by the display's own face of it: only shown or hidden; the display places it.
    ShowLexaformWindow(show == 0 ? 0 : 1);
    return finish(1);
  }
  if (t.type == kWinLexaform && !t.window) {
    // A closed statement window: Hide alone does nothing; anything else opens it at
    // the given position and size, which are then done.
    const bool hideOnly = show == 0 && !hasPos && !hasW && !hasH && state < 0 && !front &&
                          !hasTitle && sysClose < 0 && timeOn < 0;
    if (hideOnly) return finish(1);
    ShowLexaformWindow(1, hasPos ? &x : nullptr, hasPos ? &y : nullptr, hasW ? &w : nullptr,
                       hasH ? &h : nullptr);
    t.window = GetLexaformWindow();
    if (!t.window) return finish(IsLexaformWindowShown() ? 1 : 0);
    hasPos = hasW = hasH = false;
  }
  // The Info window's typed values are written before it turns read-only or shows another
  // row; one that cannot be written fails the statement before it changes anything.
  if (t.type == kWinInfo && (readOnly == 1 || infoRowTable) && !CommitInfoEdits()) return finish(0);
  if (extraPending) g_extraCommit(t.window, 1);
  extraPending = false;
  if (hasTitle) {
    if (titleDefault) UpdateWindowTitle(t.window, t.type);
    else SetExplicitWindowTitle(t.window, title ? title : "");
  }
  ffree2(&title);
  if (sysClose >= 0) EnableWindowSystemClose(t.window, sysClose);
  if (readOnly >= 0) SetInfoWindowReadOnly(readOnly);
  if (infoRowTable) SetInfoWindowRow(infoRowTable, static_cast<std::uint32_t>(infoRow < 0 ? 0 : infoRow), 1, 0);
  if (timeOn >= 0) SetDrawTimeCapture(t.window, timeOn);
  if (scrollBars >= 0) {
    if (MapWindowRecord *map = GetMapRecord(t.window)) ShowMapScrollBars(t.window, map, scrollBars);
  }
  if (autoscroll >= 0) {
    SetAutoscroll(t.window, autoscroll);
    SetLayoutAutoscroll(t.window, autoscroll);
  }
  if (CartLegendRecord *legend = GetCartLegendRecord(t.window)) {
    if (scrollBars >= 0) {
      legend->scrollbars = scrollBars != 0;
      ShowWindowScrollBars(t.window, legend->scrollbars);
    }
    if (autoscroll >= 0) legend->autoscroll = autoscroll != 0;
    if (smartPan >= 0) legend->smartPan = smartPan != 0;
  }
  if (hasFont) {
    WindowEvent e{};
    e.code = kEvDefaultStyle;
    e.param1 = ~std::uintptr_t{0};  // every part of the font changes
    e.param2 = reinterpret_cast<std::uintptr_t>(&font);
    DispatchWindowEvent(t.window, &e);
  }
  if (MapWindowRecord *map = t.type == kWinMap ? GetMapRecord(t.window) : nullptr) {
    if (smartPan >= 0) map->smartPan = static_cast<std::uint8_t>(smartPan);
  }
  if (snapMode >= 0) SetSnapMode(t.window, snapMode);
  if (snapThreshold == -2) SetSnapThreshold(t.window, 0, 0);
  else if (snapThreshold >= 0) SetSnapThreshold(t.window, 1, snapThreshold);
  if (state >= 0) SetAppWindowShowState(t.window, state);
  if (hasPos || hasW || hasH)
    SetWindowPlacementInches(t.window, hasPos ? &x : nullptr, hasPos ? &y : nullptr,
                             hasW ? &w : nullptr, hasH ? &h : nullptr);
  if (show >= 0) {
    if (t.type == kWinMessage) ShowMessageWindow(show);
    else if (t.type == kWinLexaform) ShowLexaformWindow(show);
    else if (t.type == kWinRuler) ShowToolWindow(t.window, show);
    else ShowAppWindow(t.window, show);
  }
  if (front) {
    ShowAppWindow(t.window, 1);
    ActivateAppWindow(t.window);
  }
  if (smoothing.Given() && t.window) {
    // The four settings go together; those not given stay as they were.
    const FwObject w = t.window;
    SetWindowSmoothing(w, smoothing.enhanced >= 0 ? smoothing.enhanced : GetEnhancedRendering(w),
                       smoothing.text >= 0 ? smoothing.text : GetTextSmoothing(w),
                       smoothing.image >= 0 ? smoothing.image : GetImageSmoothing(w),
                       smoothing.vector >= 0 ? smoothing.vector : GetVectorSmoothing(w));
    InvalidateWindow(w, nullptr);
    UpdateWindowNow(w);
    if (smoothing.enhanced >= 0) NotifyWindowChanged(w, t.type);
  }
  return 1;
}

// ---- Show / Hide (old syntax) -----------------------------------------------------------------

// The placement Show gives a window: Position, Width and Height in inches, and Min or Max
// where the window takes a show state; checked as Set Window checks them. 0 when a clause
// fails.
struct ShowPlacement {
  double x = 0, y = 0, w = 0, h = 0;
  bool hasPos = false, hasW = false, hasH = false;
  int state = -1;  // 1 minimised, 2 maximised
};

int ParseShowPlacement(bool takesState, ShowPlacement *p) {
  for (;;) {
    if (IsKeyword(kKwPosition)) {
      NextToken();
      if (!ParsePosition(&p->x, &p->y)) return 0;
      p->hasPos = true;
    } else if (IsKeyword(kKwWidth)) {
      NextToken();
      if (!ParseInches(&p->w)) return 0;
      p->hasW = true;
    } else if (IsKeyword(kKwHeight)) {
      NextToken();
      if (!ParseInches(&p->h)) return 0;
      p->hasH = true;
    } else if (takesState && (IsKeyword(kKwMin) || IsKeyword(kKwMax))) {
      p->state = IsKeyword(kKwMin) ? 1 : 2;
      NextToken();
    } else {
      break;
    }
  }
  return !((p->hasPos && (!CheckWindowPlacementInches(p->x, 0, 0, "Position x") ||
                          !CheckWindowPlacementInches(p->y, 1, 0, "Position y"))) ||
           (p->hasW && !CheckWindowPlacementInches(p->w, 0, 1, "Width")) ||
           (p->hasH && !CheckWindowPlacementInches(p->h, 1, 1, "Height")));
}

int RunShowHideStatement(int show) {
  NextToken();  // past Show / Hide
  const Token *tok = CurrentToken();
  unsigned id = tok && tok->tag == kTokenKeyword ? static_cast<std::uint16_t>(tok->u.integer) : 0;
  auto palette = [] {
    if (!IsKeyword(kKwPalette)) return false;
    NextToken();
    return true;
  };
  switch (id) {
    case kKwPen: case kKwBrush: case kKwLine: case kKwTool: case kKwSymbol:
      NextToken();
      if (!palette()) break;
      return 1;  // the palettes are part of the menus: nothing to show or hide
    case kKwRuler: {
      NextToken();
      if (!palette()) break;
      FwObject ruler = IsCompileMode() ? 0 : CreateRulerWindow(nullptr);
      if (!ruler && !IsCompileMode()) return 0;
      // Show takes only a position (inches); the ruler keeps its size.
      double x = 0, y = 0;
      bool hasPos = false;
      if (show && IsKeyword(kKwPosition)) {
        NextToken();
        if (!ParsePosition(&x, &y)) return 0;
        if (!CheckWindowPlacementInches(x, 0, 0, "Position x") || !CheckWindowPlacementInches(y, 1, 0, "Position y"))
          return 0;
        hasPos = true;
      }
      if (IsCompileMode()) return 1;
      if (hasPos) SetWindowPlacementInches(ruler, &x, &y, nullptr, nullptr);
      ShowToolWindow(ruler, show);
      return 1;
    }
    case kKwInfo: case kKwLegend: case kKwStatistics: {
      NextToken();
      if (!palette()) break;
      // Show takes the window's place and size in inches; what is not given stays.
      ShowPlacement place;
      if (show && !ParseShowPlacement(false, &place)) return 0;
      if (IsCompileMode()) return 1;
      // The old names of the Info, Theme Legend and Statistics windows.
      FwObject win = id == kKwInfo ? CreateInfoWindow(nullptr)
                     : id == kKwLegend ? CreateThemeLegendWindow()
                                       : CreateStatisticsWindow();
      if (!win) return 0;
      if (place.hasPos || place.hasW || place.hasH)
        SetWindowPlacementInches(win, place.hasPos ? &place.x : nullptr, place.hasPos ? &place.y : nullptr,
                                 place.hasW ? &place.w : nullptr, place.hasH ? &place.h : nullptr);
      ShowToolWindow(win, show);
      return 1;
    }
    case kKwCommand: {
      NextToken();
      if (!IsKeyword(kKwWindow)) break;
      NextToken();
      // The statement window. Show takes its place and size in inches and Min or Max;
      // what is not given lies along the bottom of the document area: its top 1.5 inches
      // above the bottom, 1.25 inches high, a quarter of an inch narrower than the area.
      ShowPlacement place;
      if (show && !ParseShowPlacement(true, &place)) return 0;
      if (IsCompileMode()) return 1;
      if (!show) {
        ShowLexaformWindow(0);
        return 1;
      }
      int area[4];
      GetDocumentArea(area);
      const double areaWidth = static_cast<double>(area[2] - area[0]) / InchesToPixelsX(1.0);
      const double areaHeight = static_cast<double>(area[3] - area[1]) / InchesToPixelsY(1.0);
      if (!place.hasPos) {
        place.x = 0.125;
        place.y = areaHeight - 1.5;
      }
      if (!place.hasW) place.w = areaWidth - 0.25;
      if (!place.hasH) place.h = 1.25;
      ShowLexaformWindow(1, &place.x, &place.y, &place.w, &place.h);
      FwObject statements = GetLexaformWindow();
      if (!statements) return IsLexaformWindowShown() ? 1 : 0;
      if (place.state >= 0) SetAppWindowShowState(statements, place.state);
      return 1;
    }
    default:
      break;
  }
  PostError(4, kMsgUnknownShowObject, TokenBuffer(), nullptr);
  return 0;
}

// ---- Set Resolution / Set Datum Transform Version --------------------------------------------

// Set Resolution n: the nodes a curve becomes when it is turned into a polyline or region
// (2 to 134217722, 869 otherwise).
int RunSetResolutionStatement(int) {
  NextToken();  // past Resolution
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  if (IsCompileMode()) return 1;
  return SetCurveResolution(n);
}

// Set Datum Transform Version n: from version 800 on, parameter datum shifts go through
// geocentric coordinates; below, through the abridged formulas.
int RunSetDatumVersionStatement(int) {
  NextToken();  // past Datum
  for (unsigned word : {static_cast<unsigned>(kKwTransform), static_cast<unsigned>(kKwVersion)}) {
    if (!IsKeyword(word)) {
      // A word missing at the end is named; another word in its place is refused.
      if (!CurrentToken() || IsKeyword(kKwEndOfStatement)) return ExpectKeyword(word);
      PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
      return 0;
    }
    NextToken();
  }
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  if (IsCompileMode()) return 1;
  SetDatumTransformMethod(n >= 800 ? 1 : 0);
  return 1;
}

// ---- Set Next Document / Set Application Window ----------------------------------------------

bool IsHandleOk(std::int64_t h) { return h == 0 || FwObjectExists(static_cast<FwObject>(h)); }

// A document's parent is named by its window id or by its native window handle
// (WindowInfo code 12, as a workspace names an attached legend's map); 0 for none.
bool DocumentParentOf(std::int64_t h, FwObject *parent) {
  if (IsHandleOk(h)) {
    *parent = static_cast<FwObject>(h);
    return true;
  }
  *parent = GetWinFromHandle(static_cast<std::intptr_t>(h));
  return *parent != 0;
}

void PostBadHandle(std::int64_t h) {
  char text[48];
  std::snprintf(text, sizeof text, "hwnd=%llu", static_cast<unsigned long long>(h));
  PostError(4, kMsgBadWindowHandle, text, nullptr);
}

int ParseHandle(std::int64_t *out) {
  Value v{};
  if (!EvaluateClauseExpression(&v, 0)) return 0;
  if (IsCompileMode()) {
    FreeValue(&v);
    *out = 0;
    return 1;
  }
  std::int64_t n = 0;
  int ok = ValueToInt64(&v, &n);
  FreeValue(&v);
  if (!ok) {
    PostError(4, 305, "hwnd", nullptr);
    return 0;
  }
  *out = n;
  return 1;
}

int RunSetNextStatement(int) {
  NextToken();  // past Next
  if (!ExpectKeyword(kKwDocument)) return 0;
  for (;;) {
    if (IsKeyword(kKwParent)) {
      NextToken();
      std::int64_t h = 0;
      if (!ParseHandle(&h)) return 0;
      if (IsCompileMode()) continue;
      FwObject parent = 0;
      if (DocumentParentOf(h, &parent)) SetNextDocumentParent(parent);
      else PostBadHandle(h);
    } else if (IsKeyword(kKwStyle)) {
      NextToken();
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      if (!IsCompileMode()) SetNextDocumentStyle(n);
    } else {
      break;
    }
  }
  return 1;
}

int RunSetApplicationStatement(int) {
  NextToken();  // past Application
  if (!ExpectKeyword(kKwWindow)) return 0;
  std::int64_t h = 0;
  if (!ParseHandle(&h)) return 0;
  if (IsCompileMode()) return 1;
  if (!IsHandleOk(h)) {
    PostBadHandle(h);
    return 1;
  }
  SetWinAttr(kFwApplication, kFwAttrActiveState, static_cast<std::intptr_t>(h));
  return 1;
}

// ---- StatusBar --------------------------------------------------------------------------------

struct StatusBarState {
  std::string text;
  bool shown = true;
  bool hiddenByProgram = false;
  bool viewDisplayPopup = true;
  bool editLayerPopup = true;
} g_status;

int RunStatusBarStatement(int) {
  NextToken();  // past StatusBar
  // Every clause is read before any applies: a bad clause changes nothing.
  int show = -1;
  bool hasMessage = false;
  std::string message;
  int popup[2] = {-1, -1};  // ViewDisplayPopup, EditLayerPopup
  for (;;) {
    if (IsKeyword(kKwShow) || IsKeyword(kKwHide)) {
      show = IsKeyword(kKwShow) ? 1 : 0;
      NextToken();
    } else if (IsKeyword(kKwMessage)) {
      NextToken();
      char *text = nullptr;
      if (!ParseTextHandle(&text)) return 0;
      hasMessage = true;
      message = text ? text : "";
      ffree2(&text);
    } else if (IsKeyword(kKwViewdisplaypopup) || IsKeyword(kKwEditlayerpopup)) {
      bool view = IsKeyword(kKwViewdisplaypopup);
      NextToken();
      int on = ParseOnOff(-1);
      if (on < 0) {
        PostError(4, 301, TokenBuffer(), nullptr);
        return 0;
      }
      popup[view ? 0 : 1] = on;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  if (hasMessage) {
    g_status.text = message;
    SetStatusBarText(message.c_str());
  }
  if (popup[0] >= 0) g_status.viewDisplayPopup = popup[0] != 0;
  if (popup[1] >= 0) g_status.editLayerPopup = popup[1] != 0;
  for (int pane = 0; pane < 2; ++pane)
    if (popup[pane] >= 0) SetPanePopupAllowed(pane, popup[pane]);
  if (popup[0] >= 0 || popup[1] >= 0) UpdateStatusBar(GetFrontDocWindow());
  if (show >= 0) {
    g_status.shown = show != 0;
    g_status.hiddenByProgram = show == 0;
    ShowStatusBar(show);
  }
  return 1;
}

// ---- Set ProgressBars / ProgressBar -----------------------------------------------------------

bool g_progressBarsOff = false;
struct ProgressRun {
  ProgramContext *program = nullptr;
  std::uint32_t procedure = 0;
  ProgressState state{};
  bool completeMarked = false;
  std::int32_t range = 100;
  // Where the procedure says it is, in its range. The meter counts hundredths of items in 32
  // bits, so a range of more than some 21 million items is shown there to scale: the end is
  // told by the position, never by the meter's count.
  std::int32_t position = 0;
} *g_run = nullptr;
bool g_lastProgressOk = false;

std::uint16_t ProgressStep(ProgressState *state) {
  ProgressRun *run = g_run;
  if (!run || !IsProgramLoaded(run->program)) return 0;
  // A step that ended the program (End Program, an error) ends the operation: the program
  // runs nothing more.
  if (!RunProgram(run->program, run->procedure) || !IsProgramRunnable(run->program)) return 0;
  // The operation is over when the procedure says so, and when its count has reached the
  // range: in a batch run nobody is there to press Cancel.
  if (run->completeMarked || run->position >= run->range) {
    state->done = state->total;
    state->complete = 1;
    return 0;
  }
  return 1;
}

int RunSetProgressBarsStatement(int) {
  NextToken();  // past ProgressBars
  const int on = ParseOnOff(1);
  if (!IsCompileMode()) g_progressBarsOff = on == 0;
  return 1;
}

int RunProgressBarStatement(int) {
  NextToken();  // past ProgressBar
  if (IsKeyword(kKwEqualSign)) {
    NextToken();
    std::int32_t n = 0;
    if (!ParseLongClause(&n)) return 0;
    if (!g_run || IsCompileMode()) return 1;
    if (n == -1) {
      g_run->completeMarked = true;
      g_run->state.done = g_run->state.total;
    } else {
      g_run->position = std::clamp(n, 0, g_run->range);
      g_run->state.done = static_cast<std::int32_t>(static_cast<std::int64_t>(g_run->position) *
                                                    g_run->state.total / g_run->range);
    }
    return 1;
  }
  char *caption = nullptr;
  if (!ParseTextHandle(&caption)) return 0;
  if (!ExpectKeyword(kKwCalling)) {
    ffree2(&caption);
    return 0;
  }
  std::string name = TokenBuffer();
  NextToken();
  std::int32_t range = 100;
  if (IsKeyword(kKwRange)) {
    NextToken();
    if (!ParseLongClause(&range)) {
      ffree2(&caption);
      return 0;
    }
  }
  ProgramContext *program = CurrentProgram();
  std::uint32_t offset = 0;
  if (!program || !FindProgramProcedure(program, name.c_str(), &offset)) {
    ffree2(&caption);
    PostError(4, kMsgUnknownProcedure, name.c_str(), nullptr);
    return 0;
  }
  // Every step calls the procedure without arguments: one that takes parameters would
  // fail at each step, and the meter would never end.
  if (const int takes = ProcedureTakesParameters(program, offset); takes != 0) {
    ffree2(&caption);
    if (takes > 0) PostError(4, kMsgHandlerTakesParameters, name.c_str(), nullptr);
    return 0;
  }
  if (IsCompileMode()) {
    ffree2(&caption);
    return 1;
  }
  if (g_run) {  // one meter at a time
    ffree2(&caption);
    PostError(4, kMsgWindowKindNotServed, nullptr, nullptr);
    return 0;
  }
  ProgressRun run;
  run.program = program;
  run.procedure = offset;
  run.range = range > 0 ? range : 100;
  InitProgressState(&run.state, &run, caption, kProgressCancel, run.range);
  g_run = &run;
  SetProgressBarStatementRunning(true);
  std::uint32_t ok = RunProgressOperation(&run.state, ProgressStep);
  SetProgressBarStatementRunning(false);
  g_run = nullptr;
  g_lastProgressOk = ok != 0 && !run.state.cancelled;
  // The program reads whether the operation ran to its end (not cancelled).
  SetCommandInfo(1, kTagLogical, g_lastProgressOk ? 1 : 0);
  ffree2(&caption);
  return 1;
}

}  // namespace

const char *GetStatusBarText() { return g_status.text.c_str(); }
bool IsStatusBarShown() { return g_status.shown; }
bool WereProgressBarsSwitchedOff() { return g_progressBarsOff; }
bool LastProgressBarCompleted() { return g_lastProgressOk; }

void SetWindowExtraClauseHook(SetWindowClauseHook hook, SetWindowCommitHook commit) {
  g_extraClause = hook;
  g_extraCommit = commit;
}

void InstallWindowStatements() {
  const struct {
    DispatchTable table;
    std::uint16_t keyword;
    StatementHandler handler;
  } handlers[] = {
      {kDispatchOpen, kKwWindow, RunOpenWindowStatement},
      {kDispatchClose, kKwWindow, RunCloseWindowStatement},
      {kDispatchSet, kKwWindow, RunSetWindowStatement},
      {kDispatchSet, kKwNext, RunSetNextStatement},
      {kDispatchSet, kKwApplication, RunSetApplicationStatement},
      {kDispatchSet, kKwProgressbars, RunSetProgressBarsStatement},
      {kDispatchSet, kKwResolution, RunSetResolutionStatement},
      {kDispatchSet, kKwDatum, RunSetDatumVersionStatement},
      {kDispatchMain, kKwShow, RunShowHideStatement},
      {kDispatchMain, kKwHide, RunShowHideStatement},
      {kDispatchMain, kKwStatusbar, RunStatusBarStatement},
      {kDispatchMain, kKwProgressbar, RunProgressBarStatement},
  };
  for (const auto &h : handlers)
    RegisterStatementHandler(h.table, h.keyword, h.handler, kHandlerParsesInCompileMode);
  // Progress bars switched off keep the meter of long operations hidden.
  ProgressHooks progress;
  progress.progressBarsOff = WereProgressBarsSwitchedOff;
  SetProgressHooks(progress);
}

}  // namespace cv
