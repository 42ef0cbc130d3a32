// The layout's menu commands: Cut, Copy, Paste and Clear of its objects, Select All and
// Autoscroll (202-205, 303, 910), the display options (901), the zoom dialog (902), actual
// size (903), the whole layout (904), the previous view (905), front and back (906, 907),
// align and distribute the selected objects (908), drop shadows (909), and the New Layout
// command (604), which frames one window, every window or none. What a program could also
// do is composed as statements and run as typed (echoed).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "windows/clipboard_copy.h"
#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "object_handle.h"
#include "windows/map/object_info_dialog.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "language/statements/statement_files.h"
#include "language/interpreter/statement_text.h"
#include "output/window_export.h"
#include "dialogs/window_painting.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

int RunLayoutOptionsDialog(FwObject window, LayoutRecord *layout);
int RunLayoutDropShadowCommand(FwObject window, LayoutRecord *layout);

namespace {

constexpr unsigned kZoomDialog = 1560, kAlignDialog = 1590, kNewLayoutDialog = 1570;
constexpr unsigned kTextHorizontalActions = 2221, kTextHorizontalReferences = 2222;
constexpr unsigned kTextVerticalActions = 2223, kTextVerticalReferences = 2224;

// The choices of the align dialog, kept while the program runs.
int g_alignChoices[4] = {0, 0, 0, 0};

struct ZoomDialogState {
  double start = 100, result = 100;
  bool ok = false;
};

int ZoomDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ZoomDialogState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetDialogDouble(dialog, 4, s->start);
  } else if (event->code == kFwEventCommand) {
    if (event->param == 1) {
      double v = 0;
      if (!GetDialogDouble(dialog, 4, &v)) {
        // No number: the range the zoom takes is shown and the dialog stays. A number
        // beyond the range is taken to its nearest end.
        GetDialogDoubleInRange(dialog, 4, &v, kLayoutMinZoom * 100, kLayoutMaxZoom * 100);
        return 0;
      }
      s->result = std::clamp(v, kLayoutMinZoom * 100, kLayoutMaxZoom * 100);
      s->ok = true;
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    }
  }
  return 0;
}

struct AlignDialogState {
  int choices[4] = {0, 0, 0, 0};
  bool ok = false;
};

int AlignDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<AlignDialogState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    const unsigned texts[4] = {kTextHorizontalActions, kTextHorizontalReferences, kTextVerticalActions,
                               kTextVerticalReferences};
    for (int i = 0; i < 4; ++i) {
      FillComboFromMessage(dialog, 4 + i, texts[i], 1);
      SetComboSelection(dialog, 4 + i, s->choices[i]);
    }
  } else if (event->code == kFwEventCommand) {
    if (event->param == 1) {
      for (int i = 0; i < 4; ++i) s->choices[i] = std::max(0, GetComboSelection(dialog, 4 + i));
      s->ok = true;
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    }
  }
  return 0;
}

int RunAlignCommand(FwObject window, LayoutRecord *l) {
  const std::vector<std::int32_t> rows = SelectedLayoutRows(l);
  if (rows.empty()) {
    PostError(4, kMsgLayoutNothingSelected, nullptr, nullptr);
    return 0;
  }
  AlignDialogState s;
  std::memcpy(s.choices, g_alignChoices, sizeof s.choices);
  RunDialog(kDialogKindModal, kAlignDialog, kDialogStyle, AlignDialogProc, &s);
  if (!s.ok) return 1;
  std::memcpy(g_alignChoices, s.choices, sizeof s.choices);
  return AlignLayoutObjects(window, l, rows, s.choices[0], s.choices[1], s.choices[2], s.choices[3]);
}

int RunZoomCommand(FwObject, LayoutRecord *l) {
  ZoomDialogState s;
  s.start = s.result = l->zoom * 100;
  RunDialog(kDialogKindModal, kZoomDialog, kDialogStyle, ZoomDialogProc, &s);
  if (!s.ok || s.result == s.start) return 1;
  char statement[96];
  std::snprintf(statement, sizeof statement, "Set Layout Zoom %g", s.result);
  return RunStatementText(statement, 1) ? 1 : 0;
}

// ---- New Layout -----------------------------------------------------------------------------

// The windows whose opening offers the New Layout dialog.
bool FrameableType(int type) {
  return type == kWinMap || type == kWinBrowser || type == kWinGraph || type == kWin3DMap;
}

// The windows the dialog offers to frame: those, and the legend windows.
bool OfferedType(int type) { return FrameableType(type) || type == kWinThemeLegend || type == kWinCartLegend; }

std::string Num(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", d);
  return text;
}

// The window's id as statements name it.
std::string WindowRef(FwObject w) { return std::to_string(static_cast<long long>(w)); }

// The frame statement of a window at a place on the page (inches) of the layout window:
// named, not taken as the front window, which a desktop may change while the frames are
// made (a frame stored in whatever window was in front instead is refused). The title
// tells the reader which window it is; the window itself is named by its id, as two
// windows may bear one title (a map's cartographic legend and its theme legend are both
// "Legend of" the map), and a title alone framed the first of them twice.
int CreateFrameOf(FwObject layout, FwObject w, int type, double x, double y, double width, double height) {
  char title[kWindowTitleSize + 8] = "";
  GetWindowTitle(type, w, title, sizeof title);
  char quoted[2 * kWindowTitleSize + 8] = "\"\"";
  if (!QuoteStatementLiteral(title, quoted, sizeof quoted)) ClearErrors();
  const std::string statement = "Create Frame Into Window " + WindowRef(layout) + " (" + Num(x) + "," + Num(y) + ") (" +
                                Num(x + width) + "," +
                                Num(y + height) + ") Pen (1,2,0) Brush (2,16777215,16777215) Title " + quoted +
                                " From Window " + WindowRef(w) + (type == kWinCartLegend ? " FillFrame Off" : " FillFrame On");
  return RunStatementText(statement.c_str(), 1);
}

// The first page's usable area: the page less margins of at least half an inch.
void UsableArea(const LayoutRecord *l, double *w, double *h, double *mx, double *my) {
  const LayoutPageMetrics &p = l->page;
  const double rightMargin = p.pageWidth - p.printableWidth - p.leftMargin;
  const double bottomMargin = p.pageHeight - p.printableHeight - p.topMargin;
  *mx = std::max(0.5, std::max<double>(p.leftMargin, rightMargin) / kTwipsPerInch);
  *my = std::max(0.5, std::max<double>(p.topMargin, bottomMargin) / kTwipsPerInch);
  *w = std::max(0.1, p.pageWidth / double(kTwipsPerInch) - 2 * *mx);
  *h = std::max(0.1, p.pageHeight / double(kTwipsPerInch) - 2 * *my);
}

// A window's place on screen in inches, its size at least what its whole content takes (a
// legend's texts are never cut by a frame narrower than they are).
void WindowFramePlace(FwObject w, int type, double *x, double *y, double *width, double *height) {
  *x = *y = *width = *height = 0;
  GetWindowPlacementInches(w, x, y, width, height);
  int cw = 0, ch = 0;
  if (GetWindowOutputSize(w, type, &cw, &ch)) {
    std::int16_t sx = 96, sy = 96;
    GetScreenResolution(&sx, &sy);
    if (sx > 0) *width = std::max(*width, cw / static_cast<double>(sx));
    if (sy > 0) *height = std::max(*height, ch / static_cast<double>(sy));
  }
  if (!(*width > 0)) *width = 1;
  if (!(*height > 0)) *height = 1;
}

struct FramePlace {
  FwObject window;
  int type;
  double x, y, width, height;
};

// A window other than a map keeps its size at its place on screen, moved onto the first
// page's usable area as far as it has to be: a window beyond the page's width or height on
// the screen gave a frame on the desk beside the page, which neither shows on it nor prints.
FramePlace PlaceOnPage(const LayoutRecord *l, FwObject w, int type) {
  FramePlace f{w, type, 0, 0, 0, 0};
  WindowFramePlace(w, type, &f.x, &f.y, &f.width, &f.height);
  double uw = 0, uh = 0, mx = 0, my = 0;
  UsableArea(l, &uw, &uh, &mx, &my);
  f.x = std::max(mx, std::min(f.x, mx + uw - f.width));
  f.y = std::max(my, std::min(f.y, my + uh - f.height));
  return f;
}

// A map fills the first page's usable area, centred, keeping its shape; beside legends
// placed on the page it takes the largest part of that area they leave free (left, right,
// above or below them), so that no legend covers the map. Where none leaves room, it fills
// the whole area.
int FrameMap(FwObject layout, FwObject w, const std::vector<FramePlace> &beside) {
  LayoutRecord *l = GetLayoutRecord(layout);
  if (!l) return 0;
  double x = 0, y = 0, width = 0, height = 0;
  WindowFramePlace(w, kWinMap, &x, &y, &width, &height);
  double uw = 0, uh = 0, mx = 0, my = 0;
  UsableArea(l, &uw, &uh, &mx, &my);
  double ax = mx, ay = my, aw = uw, ah = uh;
  if (!beside.empty()) {
    constexpr double kGap = 0.25, kLeast = 1.0;
    double x1 = mx + uw, y1 = my + uh, x2 = mx, y2 = my;
    for (const FramePlace &f : beside) {
      x1 = std::min(x1, f.x);
      y1 = std::min(y1, f.y);
      x2 = std::max(x2, f.x + f.width);
      y2 = std::max(y2, f.y + f.height);
    }
    const double areas[4][4] = {{mx, my, x1 - kGap - mx, uh},
                                {x2 + kGap, my, mx + uw - x2 - kGap, uh},
                                {mx, my, uw, y1 - kGap - my},
                                {mx, y2 + kGap, uw, my + uh - y2 - kGap}};
    double best = 0;
    for (const auto &a : areas) {
      if (a[2] < kLeast || a[3] < kLeast) continue;
      const double scale = std::min(a[2] / width, a[3] / height);
      if (scale * scale * width * height <= best) continue;
      best = scale * scale * width * height;
      ax = a[0], ay = a[1], aw = a[2], ah = a[3];
    }
  }
  const double scale = std::min(aw / width, ah / height);
  width *= scale;
  height *= scale;
  return CreateFrameOf(layout, w, kWinMap, (aw - width) * 0.5 + ax, (ah - height) * 0.5 + ay, width, height);
}

int FrameOneWindow(FwObject layout, FwObject w, int type) {
  LayoutRecord *l = GetLayoutRecord(layout);
  if (!l) return 0;
  if (type == kWinMap) return FrameMap(layout, w, {});
  const FramePlace f = PlaceOnPage(l, w, type);
  return CreateFrameOf(layout, w, type, f.x, f.y, f.width, f.height);
}

// The legends a framed window brings along, at their places on the page: every
// cartographic legend made of a map, at its place on screen, and the shown theme legend
// window that holds the window's theme legends. The frame of a map alone left its legends
// off the page.
std::vector<FramePlace> LegendsOf(const LayoutRecord *l, FwObject w, int type) {
  std::vector<FramePlace> legends;
  if (type == kWinThemeLegend || type == kWinCartLegend) return legends;
  const AppWindowRecord *r = GetWindowRecord(w);
  for (std::int32_t i = 0; r && r->links && i < r->linkCount; ++i) {
    const AppWindowRecord *d = GetWindowRecord(r->links[i].window);
    if (!d || d->closing) continue;
    if (type == kWinMap && d->type == kWinCartLegend) legends.push_back(PlaceOnPage(l, d->window, d->type));
  }
  const FwObject themes = LegendWindowOf(w);
  if (themes && IsAppWindowShown(themes)) legends.push_back(PlaceOnPage(l, themes, kWinThemeLegend));
  return legends;
}

// Frame for one window: the window, and the legends it brings along beside it.
int FrameWindowWithLegends(FwObject layout, FwObject w, int type) {
  LayoutRecord *l = GetLayoutRecord(layout);
  if (!l) return 0;
  const std::vector<FramePlace> legends = LegendsOf(l, w, type);
  if (!(type == kWinMap ? FrameMap(layout, w, legends) : FrameOneWindow(layout, w, type))) return 0;
  for (const FramePlace &f : legends)
    if (!CreateFrameOf(layout, f.window, f.type, f.x, f.y, f.width, f.height)) return 0;
  return 1;
}

bool Overlap(const FramePlace &a, const FramePlace &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The layout window made for one page, shaped like the pages its frames take: as a new
// layout window is shaped like its page (LayoutWindowSizeForPages), its view's width to
// height that of the pages. Its corner stays, moved back as far as the document area needs
// to hold the window whole; its frame (title, borders) is added to that view. A window
// shown minimised or maximised keeps its state. Done by a Set Window statement, echoed
// with the others.
int ShapeWindowLikeItsPages(FwObject window) {
  const LayoutRecord *l = GetLayoutRecord(window);
  if (!l || GetAppWindowShowState(window) != 0) return 1;
  int width = 1, height = 1;
  LayoutWindowSizeForPages(l, &width, &height);
  int outer[4] = {0, 0, 0, 0}, client[4] = {0, 0, 0, 0}, area[4] = {0, 0, 0, 0};
  GetWinOuterRect(window, outer);
  GetAppClientRect(window, client);
  GetDocumentArea(area);
  width += std::max(0, (outer[2] - outer[0]) - (client[2] - client[0]));
  height += std::max(0, (outer[3] - outer[1]) - (client[3] - client[1]));
  const int x = std::max(area[0], std::min(outer[0], area[2] - width));
  const int y = std::max(area[1], std::min(outer[1], area[3] - height));
  char statement[256];
  std::snprintf(statement, sizeof statement,
                "Set Window %ld Position (%.6g, %.6g) Units \"in\" Width %.6g Units \"in\" Height %.6g Units \"in\"",
                static_cast<long>(window), PixelsToInchesX(x), PixelsToInchesY(y), PixelsToInchesX(width),
                PixelsToInchesY(height));
  return RunStatementText(statement, 1) ? 1 : 0;
}

// Frames of every open window at their windows' places on screen, moved together so that
// the leftmost and topmost start at the page's margins. Windows that overlap on screen
// would hide one another on the page: a frame that would lie over one placed before it
// moves down below it, a quarter inch apart. The layout then takes as many pages as the
// frames need, and its window their shape.
int FrameEveryWindow(FwObject layout) {
  LayoutRecord *l = GetLayoutRecord(layout);
  if (!l) return 0;
  constexpr double kGap = 0.25;
  const double minX = std::max(0.5, l->page.leftMargin / double(kTwipsPerInch));
  const double minY = std::max(0.5, l->page.topMargin / double(kTwipsPerInch));
  std::vector<FramePlace> frames;
  double dx = 0, dy = 0;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->closing || !(FrameableType(r->type) || r->type == kWinCartLegend ||
                        (r->type == kWinThemeLegend && IsAppWindowShown(r->window))))
      continue;
    FramePlace f{r->window, r->type, 0, 0, 0, 0};
    WindowFramePlace(r->window, r->type, &f.x, &f.y, &f.width, &f.height);
    dx = std::max(dx, minX - f.x);
    dy = std::max(dy, minY - f.y);
    frames.push_back(f);
  }
  std::vector<FramePlace> placed;
  for (FramePlace f : frames) {
    f.x += dx;
    f.y += dy;
    for (bool moved = true; moved;) {
      moved = false;
      for (const FramePlace &p : placed)
        if (Overlap(f, p)) {
          f.y = p.y + p.height + kGap;
          moved = true;
        }
    }
    placed.push_back(f);
    if (!CreateFrameOf(layout, f.window, f.type, f.x, f.y, f.width, f.height)) return 0;
  }
  if (!RunStatementText(("Set Layout Window " + WindowRef(layout) + " Extents To Fit").c_str(), 1)) return 0;
  if (!ShapeWindowLikeItsPages(layout)) return 0;
  return RunStatementText(("Set Layout Window " + WindowRef(layout) + " Zoom To Fit").c_str(), 1);
}

struct NewLayoutState {
  int option = 6;
  std::vector<std::pair<FwObject, int>> windows;
  int selected = 0;
  bool ok = false;
};

int NewLayoutDialogProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<NewLayoutState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FwObject list = GetControlWindow(dialog, 7);
    ClearListBox(list);
    for (const auto &[w, type] : s->windows) {
      char title[kWindowTitleSize + 8] = "";
      GetWindowTitle(type, w, title, sizeof title);
      AppendListBoxItem(list, title);
    }
    SetListBoxSelection(list, s->selected, 1);
    for (int id = 4; id <= 6; ++id) SetCtlChecked(GetControlWindow(dialog, id), id == s->option);
  } else if (event->code == kFwEventCommand) {
    const int id = static_cast<int>(event->param);
    // A double-click on a window of the list frames that one window, as OK would with it.
    const bool doubleClick = id == 7 && event->a == kFwNotifyDoubleClick &&
                             GetListSelIndex(GetControlWindow(dialog, 7)) >= 0;
    if (doubleClick)
      for (int k = 4; k <= 6; ++k) SetCtlChecked(GetControlWindow(dialog, k), k == 4);
    if (id >= 4 && id <= 6) {
      s->option = id;
    } else if (id == 1 || doubleClick) {
      for (int k = 4; k <= 6; ++k)
        if (IsCtlChecked(GetControlWindow(dialog, k))) s->option = k;
      char text[kWindowTitleSize + 8] = "";
      GetListBoxSelText(GetControlWindow(dialog, 7), text, sizeof text);
      for (std::size_t i = 0; i < s->windows.size(); ++i) {
        char title[kWindowTitleSize + 8] = "";
        GetWindowTitle(s->windows[i].second, s->windows[i].first, title, sizeof title);
        if (std::strcmp(title, text) == 0) s->selected = static_cast<int>(i);
      }
      s->ok = true;
      CloseDialogWindow(dialog);
    } else if (id == 2) {
      CloseDialogWindow(dialog);
    }
  }
  return 0;
}

int RunNewLayoutCommand() {
  NewLayoutState s;
  WindowCursor cursor;
  bool frameable = false;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->closing || !OfferedType(r->type)) continue;
    s.windows.emplace_back(r->window, r->type);
    frameable = frameable || FrameableType(r->type);
  }
  if (!frameable) return RunStatementText("Layout", 1);
  // The window in front when it can be framed, else the newest map, graph, browser.
  FwObject front = GetFrontWindow();
  s.selected = -1;
  for (std::size_t i = 0; i < s.windows.size(); ++i)
    if (s.windows[i].first == front) s.selected = static_cast<int>(i);
  for (int type : {kWinMap, kWinGraph, kWinBrowser, kWin3DMap}) {
    if (s.selected >= 0) break;
    FwObject top = GetTopWindowOfType(type);
    for (std::size_t i = 0; i < s.windows.size(); ++i)
      if (top && s.windows[i].first == top) s.selected = static_cast<int>(i);
  }
  s.option = s.selected >= 0 ? 4 : 6;
  if (s.selected < 0) s.selected = 0;
  RunDialog(kDialogKindModal, kNewLayoutDialog, kDialogStyle, NewLayoutDialogProc, &s);
  if (!s.ok) return 1;
  if (s.option == 6) return RunStatementText("Layout", 1);
  // The framed window's place is read before the new layout takes the front.
  CoordSys kept{};
  GetCurrentCoordSys(&kept);
  char keptText[512] = "";
  CoordSysToText(&kept, keptText, sizeof keptText, 1);
  if (!RunStatementText("Layout", 1)) return 0;
  const FwObject layout = GetTopWindowOfType(kWinLayout);
  if (!RunStatementText("Set CoordSys Layout Units \"in\"", 1)) return 0;
  int ok = 0;
  if (s.option == 4) {
    const auto &[w, type] = s.windows[static_cast<std::size_t>(s.selected)];
    ok = FrameWindowWithLegends(layout, w, type);
  } else {
    ok = FrameEveryWindow(layout);
  }
  // The new layout is the window the user works in next, whichever window its frames
  // brought forward while they were made.
  if (ok && IsWindowInList(layout) && GetFrontWindow() != layout)
    ok = RunStatementText(("Set Window " + WindowRef(layout) + " Front").c_str(), 1) ? 1 : 0;
  // The session's coordinate system back, whatever the frames did.
  if (keptText[0]) RunStatementText((std::string("Set ") + keptText).c_str(), 1);
  return ok;
}

// Clear: the selected objects of the layout go, as the statement a user would type, so
// Undo brings them back.
int ClearLayoutSelection(FwObject window, LayoutRecord *l) {
  if (!l->table || !TableHoldsSelection(l->table) || SelectedRowCount() == 0) {
    PostError(4, kMsgLayoutNothingSelected, nullptr, nullptr);
    return 0;
  }
  const int ok = RunStatementText("Delete From Selection", 1) ? 1 : 0;
  if (IsWindowInList(window)) UpdateLayoutWindowMenus(window, l);
  return ok;
}

// Autoscroll runs the Set Window statement that turns it the other way (echoed, so it is
// recorded); the check mark then follows the window's setting.
int ToggleLayoutAutoscroll(FwObject window, LayoutRecord *l) {
  const std::string statement =
      std::string("Set Window FrontWindow() Autoscroll ") + (l->autoscroll ? "Off " : "On ");
  const int ok = RunStatementText(statement.c_str(), 1) ? 1 : 0;
  if (IsWindowInList(window)) UpdateLayoutWindowMenus(window, l);
  return ok;
}

int LayoutMenuCommand(long id) {
  if (id == 604) return RunNewLayoutCommand();
  FwObject window = GetFrontWindow();
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l) return kMenuCommandNotMine;
  switch (id) {
    case 902: return RunZoomCommand(window, l);
    case 903:
      if (l->zoom != 1.0) SetLayoutZoom(window, l, 1.0);
      return 1;
    case 904: SetLayoutViewRect(window, l, l->extents, true, true); return 1;
    case 905: {
      const DblRect previous = l->previousView;
      SetLayoutViewRect(window, l, previous, true, true);
      return 1;
    }
    case 901: return RunLayoutOptionsDialog(window, l);
    case 906: case 907: {
      const std::vector<std::int32_t> rows = SelectedLayoutRows(l);
      if (rows.empty()) {
        PostError(4, kMsgLayoutNothingSelected, nullptr, nullptr);
        return 0;
      }
      return ReorderLayoutObjects(window, l, rows, id == 906);
    }
    case 202: return CopyToClipboard(kCopyEveryFormat) ? ClearLayoutSelection(window, l) : 0;
    case 203: return CopyToClipboard(kCopyEveryFormat);
    case 204: {
      // A copied window is made again, copied objects become objects of the layout, and
      // text a text object.
      if (HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) return PasteWindowWorkspace();
      int ok = 0;
      if (HasClipboardFormat(kFwClipboardNamed, kClipFormatMapObjects)) ok = PasteObjectsIntoLayout(window, l);
      else if (HasClipboardFormat(kFwClipboardText, nullptr)) ok = PasteTextIntoLayout(window, l);
      else return kMenuCommandNotMine;
      if (IsWindowInList(window)) UpdateLayoutWindowMenus(window, l);
      return ok;
    }
    case 205: return ClearLayoutSelection(window, l);
    case 207: return ShowSelectedLayoutObjectInfo(window);
    case 303: return SelectAllRowsOf(l->table) ? 1 : 0;
    case 910: return ToggleLayoutAutoscroll(window, l);
    case 908: return RunAlignCommand(window, l);
    case 909: return RunLayoutDropShadowCommand(window, l);
    default: return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallLayoutCommands() { AddMenuCommandHandler(LayoutMenuCommand); }

}  // namespace cv
