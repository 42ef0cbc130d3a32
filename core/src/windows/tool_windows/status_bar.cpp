// The status bar and its pane popups. The bar is one program window along the bottom of
// the frame; its state is kept here (there is only one bar). Which panes show depends on
// the type of the window in front; a map's display and editable-layer panes open a list
// whose choice runs as a statement, echoed as if typed, so that it is recorded.
#include "windows/tool_windows/status_bar.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_runner.h"
#include "language/interpreter/interpreter.h"
#include "queries/queries.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "windows/map/map_tools.h"
#include "windows/map/seamless_layers.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "foundation/mbstring.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "foundation/units.h"
#include "windows/registry/window_snap_state.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

constexpr int kPositionDigits = 15;   // a double's digits: the decimals decide
constexpr unsigned kStatusCommand = 616;
constexpr int kPopupCursor = 134;
constexpr int kFontSize = 8;  // the headless framework's status font
constexpr int kMapToolNoPanes = 45;

struct Pane {
  int left = 0, top = 3, right = 0, bottom = 0;
  bool visible = false;
  bool popup = false;
  char text[kStatusPaneTextSize] = {};
};

struct StatusBar {
  FwObject window = 0;
  char message[kStatusMessageSize] = {};
  bool visible = false;
  bool panesShown = true;
  int height = 2 * kFontSize + 4;
  Pane panes[kStatusPaneCount];
  int lastType = -1;
  bool popupAllowed[2] = {true, true};
  bool cursorSet = false;
  std::string recorded;
  int paints = 0;
};
StatusBar g_bar;

struct StatusPopup {
  FwObject window = 0;
  FwObject front = 0;
  int type = 0;
  int pane = -1;
  std::vector<std::string> items;
  std::vector<LayerRecord *> layers;  // the map's layers as listed (item 1 on)
  int selection = -1;
};
StatusPopup g_popup;

// The bar and the popup are windows of the registry, which may take them away without an
// event (the exit's last sweep): a handle the registry no longer knows is forgotten.
bool BarAlive() {
  if (g_bar.window && GetSingleWindow(kSingleStatusBar) != g_bar.window) g_bar = StatusBar{};
  return g_bar.window != 0;
}
bool PopupAlive() {
  if (g_popup.window && !GetWindowRecord(g_popup.window)) g_popup = StatusPopup{};
  return g_popup.window != 0;
}

std::string Text(unsigned id) { return ResStringExists(id) ? LoadResString(id) : std::string(); }

std::string WithName(unsigned id, const std::string &name) {
  std::string text = Text(id);
  const std::size_t at = text.find("^0");
  if (at == std::string::npos) return text.empty() ? name : text;
  return text.replace(at, 2, name);
}

void Copy(char *dst, std::size_t size, const char *src) { strcpyt(dst, src, size); }

// The headless status font: an "X" is seven eighths of the size wide, other characters
// three quarters.
int TextWidth(const std::string &text, bool wide) {
  const int per = wide ? kFontSize * 7 / 8 : kFontSize * 3 / 4;
  return static_cast<int>(text.size()) * per;
}

void LayOutPanes() {
  static const int kWidthChars[3] = {35, 38, 38};
  static const unsigned kRowText[4] = {kMsgDigitizing, kMsgSnap, kMsgKeyMode, kMsgStreamMode};
  int previousRight = 3;  // the first pane starts at 6
  for (int i = 0; i < kStatusPaneCount; ++i) {
    Pane &p = g_bar.panes[i];
    const int width = i < 3 ? TextWidth(std::string(kWidthChars[i], 'X'), true)
                            : TextWidth(Text(kRowText[i - 3]), false);
    p.left = previousRight + 3;
    p.right = p.left + width + 4;
    p.top = 3;
    p.bottom = p.top + 2 * kFontSize;
    previousRight = p.right;
  }
}

StatusTextRecorder g_recorder = nullptr;

void Record() {
  if (!g_bar.panesShown) {
    g_bar.recorded = g_bar.message;
    if (g_recorder) g_recorder(g_bar.recorded.c_str());
    return;
  }
  std::string joined;
  bool first = true;
  for (const Pane &p : g_bar.panes) {
    if (!p.visible) continue;
    if (!first) joined += '\t';
    joined += p.text;
    first = false;
  }
  if (joined.size() > 254) joined.resize(254);
  g_bar.recorded = joined;
  if (g_recorder) g_recorder(g_bar.recorded.c_str());
}

// The decimals that tell a pixel of the view from the next in the coordinate display.
int PixelDecimals(const MapWindowRecord *map, int csUnit) {
  double pixel = (map->view.x2 - map->view.x1) / (map->clientWidth > 0 ? map->clientWidth : 1);
  const MapNumberFormat &f = map->coordFormat;
  if (f.unit != csUnit && f.unit != kUnitDegree && csUnit != kUnitDegree) ConvertUnits(&pixel, f.unit, pixel, csUnit);
  // The degrees are rounded before they are split: to the seconds' decimals and the four
  // places a second takes in degrees.
  const int split = f.unit == kUnitDegree && f.displayMode == 1 ? 4 : 0;
  if (split) pixel *= 3600;
  pixel = std::fabs(pixel);
  if (!(pixel > 0) || !std::isfinite(pixel)) return split;
  int decimals = static_cast<int>(std::ceil(-std::log10(pixel)));
  decimals = decimals < 0 ? 0 : decimals > 10 ? 10 : decimals;
  return decimals + split;
}

// A point of the map as the cursor pane shows it, by the map's coordinate display: a grid
// reference in a projected map that shows them, degrees, minutes and seconds in that
// display, else each number in fixed form with its unit ("2.3927°", "-402770.1 m").
std::string PositionText(MapWindowRecord *map, double x, double y) {
  MapNumberFormat f = map->coordFormat;
  const int csUnit = CoordSysUnits(&map->cs);
  f.decimals = static_cast<std::int16_t>(PixelDecimals(map, csUnit));
  f.significant = kPositionDigits;
  if (f.displayMode == 2 && csUnit != kUnitDegree) {
    char reference[kMgrsTextSize] = "";
    if (ConvertToMGRS(x, y, &map->cs, csUnit, 5, reference, sizeof reference) == kMgrsOk) return reference;
  }
  // The coordinates in the display unit where it is another distance unit than the map's.
  if (f.unit != csUnit && f.unit != kUnitDegree && csUnit != kUnitDegree) {
    ConvertUnits(&x, f.unit, x, csUnit);
    ConvertUnits(&y, f.unit, y, csUnit);
  }
  char xs[64] = "", ys[64] = "";
  FormatDisplayNumber(xs, sizeof xs, x, &f);
  FormatDisplayNumber(ys, sizeof ys, y, &f);
  if (f.unit == kUnitDegree && f.displayMode == 1) return std::string(xs) + ", " + ys;
  std::string unit;
  if (f.unit == kUnitDegree) {
    unit = Text(kMsgDegreeSign);
  } else {
    char abbreviation[32] = "";
    UnitAbbreviation(f.unit, abbreviation, sizeof abbreviation);
    unit = std::string(" ") + abbreviation;
  }
  return std::string(xs) + unit + ", " + ys + unit;
}

// The text of the map's display value by its status display (0 scale, 1 zoom, 2 position,
// 3 the radius a selection drags).
std::string DisplayValue(MapWindowRecord *map) {
  char unit[32] = {};
  UnitAbbreviation(GetMapDistanceUnit(map), unit, sizeof unit);
  char number[128];   // "1 " and two abbreviations of up to 31 bytes around a number
  switch (map->statusDisplay) {
    case 0: {
      // The scale is map distance per paper unit: shown as such ("1 in = 100 mi"), or with
      // the ratio preference as the pure ratio of the two in one unit ("1:6336000").
      int paper = GetCurrentUnits(kCurrentPaperUnits);
      if (paper < 0) paper = kUnitInch;
      if (MapScalesAsRatios()) {
        double n = 0;
        ConvertUnits(&n, paper, map->scale, GetMapDistanceUnit(map));
        std::snprintf(number, sizeof number, "%.0f", n);
        return WithName(kMsgScaleValue, number);
      }
      char paperUnit[32] = {};
      UnitAbbreviation(paper, paperUnit, sizeof paperUnit);
      std::snprintf(number, sizeof number, "1 %s = %.6g %s", paperUnit, map->scale, unit);
      return WithName(kMsgScaleUnitsValue, number);
    }
    case 2: {
      // Where the pointer last was in this map (the view's centre until it has been in it),
      // in the map's coordinates.
      double x = (map->view.x1 + map->view.x2) / 2, y = (map->view.y1 + map->view.y2) / 2;
      const FwObject pointed = LastMapMouseWindow();
      if (pointed && GetMapRecord(pointed) == map) {
        const std::uint32_t packed = LastMapMousePosition();
        DblPoint at{};
        MapPixelToCoords(map, static_cast<std::int16_t>(packed & 0xFFFFu),
                         static_cast<std::int16_t>((packed >> 16) & 0xFFFFu), &at);
        x = at.x;
        y = at.y;
      }
      return WithName(kMsgPositionValue, PositionText(map, x, y));
    }
    case 3:
      std::snprintf(number, sizeof number, "%.6g %s", map->statusDistance, unit);
      return WithName(kMsgRadiusValue, number);
    default:
      std::snprintf(number, sizeof number, "%.6g %s", map->zoom, unit);
      return WithName(kMsgZoomValue, number);
  }
}

std::string LayerNameOf(const LayerRecord *layer) {
  char name[65] = {};
  if (layer) GetLayerName(layer, name, sizeof name);
  return name;
}

void ClosePopupWindow() {
  FwObject window = g_popup.window;
  g_popup = StatusPopup{};
  if (window && GetWindowRecord(window)) CloseAppWindow(window);
}

int HandleStatusBarEvent(FwObject, WindowEvent *event, void **) {
  if (!event) return 0;
  switch (event->code) {
    case kEvResize:
      g_bar.height = GetStatusBarHeight();
      PaintStatusBar(1);
      return 1;
    case kEvMouseMove: {
      const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
      const int y = static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu);
      const int pane = g_bar.panesShown ? StatusPaneAt(x, y) : -1;
      const bool over = pane >= 0 && g_bar.panes[pane].popup;
      if (over && !g_bar.cursorSet) {
        SetWinCursor(g_bar.window, kPopupCursor);
        g_bar.cursorSet = true;
      } else if (!over && g_bar.cursorSet) {
        SetWinCursor(g_bar.window, 0);
        g_bar.cursorSet = false;
      }
      return 1;
    }
    case kEvMouseDown: {
      const int x = static_cast<std::int16_t>(event->position & 0xFFFFu);
      const int y = static_cast<std::int16_t>((event->position >> 16) & 0xFFFFu);
      const int pane = g_bar.panesShown ? StatusPaneAt(x, y) : -1;
      if (pane >= 0 && g_bar.panes[pane].popup) OpenStatusPanePopup(GetFrontDocWindow(), pane);
      return 1;
    }
    case kEvKey:
    case kEvCommand: {
      FwObject front = GetFrontDocWindow();
      if (front) return DispatchWindowEvent(front, event);
      return DocWindowDefaultEvent(0, event, nullptr);
    }
    case kEvClose:
      // The bar is the frame's: closing it only hides it.
      ShowStatusBar(0);
      return 1;
    default:
      return 1;
  }
}

int HandleStatusPopupEvent(FwObject window, WindowEvent *event, void **) {
  if (!event || window != g_popup.window) return 0;
  switch (event->code) {
    case kEvControl:
      // The list's choice: the item in the second word.
      if (event->param1 == static_cast<std::uintptr_t>(kStatusPopupList))
        ChooseStatusPopupItem(static_cast<int>(event->param2));
      return 1;
    case kEvActivate:
      if (event->param1 == 0) ClosePopupWindow();
      return 1;
    case kEvKey:
      if (event->param1 == 27) ClosePopupWindow();
      return 1;
    case kEvClose:
      ClosePopupWindow();
      return 1;
    default:
      return 1;
  }
}

}  // namespace

int CreateStatusBar() {
  if (BarAlive()) return 1;
  g_bar = StatusBar{};
  LayOutPanes();
  int area[4];
  GetDocumentArea(area);
  AppWindowCreate a;
  a.rect[0] = 0;
  a.rect[1] = area[3] - g_bar.height;
  a.rect[2] = g_bar.panes[kStatusPaneCount - 1].right + 6;
  a.rect[3] = area[3];
  a.title = "status";
  a.kind = 7;
  a.document = 0;
  a.type = kWinStatusBar;
  FwObject window = CreateAppWindow(&a);
  if (!window) return 0;
  g_bar.window = window;
  SetSingleWindow(kSingleStatusBar, window);
  ShowWin(window, 0);
  g_bar.visible = false;
  g_bar.panesShown = true;
  return 1;
}

FwObject GetStatusBarWindow() { return BarAlive() ? g_bar.window : 0; }

void ShowStatusBar(int flag) {
  if (!BarAlive()) return;
  g_bar.visible = flag != 0;
  ShowWin(g_bar.window, flag ? 1 : 0);
  if (flag) PaintStatusBar(1);
  CheckFwMenuCommand(kStatusCommand, flag ? 1 : 0);
}

int IsStatusBarVisible() { return BarAlive() && g_bar.visible ? 1 : 0; }

int GetStatusBarHeight() { return 2 * kFontSize + 4; }

void SetStatusBarText(const char *text) {
  if (!BarAlive()) return;
  Copy(g_bar.message, sizeof g_bar.message, text);
  g_bar.panesShown = false;
  Record();
}

const char *GetStatusBarMessage() { return g_bar.message; }

StatusTextRecorder SetStatusTextRecorder(StatusTextRecorder recorder) {
  StatusTextRecorder previous = g_recorder;
  g_recorder = recorder;
  return previous;
}

void SetStatusPaneText(int pane, const char *text) {
  if (pane >= 0 && pane < kStatusPaneCount) {
    const bool changed = std::strncmp(g_bar.panes[pane].text, text ? text : "", kStatusPaneTextSize - 1) != 0;
    Copy(g_bar.panes[pane].text, kStatusPaneTextSize, text);
    // A pane that changes while the message covers them paints them all again. (One written
    // again with the text it had, as a map does after each drawing, leaves the message: a
    // program's StatusBar Message stays until something it covers changes.)
    if (changed && !g_bar.panesShown && g_bar.visible && BarAlive()) {
      PaintStatusBar(1);
      return;
    }
  }
  Record();
}

const char *GetStatusPaneText(int pane) {
  return pane >= 0 && pane < kStatusPaneCount ? g_bar.panes[pane].text : "";
}

bool IsStatusPaneVisible(int pane) {
  return BarAlive() && pane >= 0 && pane < kStatusPaneCount && g_bar.panes[pane].visible;
}

bool StatusPaneHasPopup(int pane) {
  return BarAlive() && pane >= 0 && pane < kStatusPaneCount && g_bar.panes[pane].popup;
}

bool AreStatusPanesShown() { return g_bar.panesShown; }

const char *GetRecordedStatusText() { return g_bar.recorded.c_str(); }

void UpdateStatusBar(FwObject window) {
  if (!BarAlive()) return;
  int type = 0;
  if (window) GetWindowTypeAndData(window, &type, nullptr);
  if (type == g_bar.lastType && type != kWinMap) return;
  g_bar.lastType = type;
  bool visible[kStatusPaneCount] = {};
  bool popup[kStatusPaneCount] = {};
  switch (type) {
    case kWinMap:
      if (GetCurrentMapTool() != kMapToolNoPanes) {
        for (bool &v : visible) v = true;
        popup[0] = g_bar.popupAllowed[0];
        popup[1] = g_bar.popupAllowed[1];
      }
      break;
    case kWinBrowser: visible[0] = visible[2] = true; break;
    case kWinLayout: visible[0] = visible[2] = visible[4] = visible[5] = visible[6] = true; break;
    case kWinCartLegend: break;
    case kWin3DMap: visible[0] = true; break;
    default: visible[2] = true; break;
  }
  if (window && IsDrawTimeCaptured(window)) visible[kDrawTimePane] = true;
  for (int i = 0; i < kStatusPaneCount; ++i) {
    g_bar.panes[i].visible = visible[i];
    g_bar.panes[i].popup = popup[i];
    g_bar.panes[i].text[0] = 0;
  }
  if (visible[kDrawTimePane] && IsDrawTimeCaptured(window)) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%lf", GetLastDrawTime(window));
    Copy(g_bar.panes[kDrawTimePane].text, kStatusPaneTextSize, seconds);
  }
  if (type == kWinMap) RefreshMapStatusPanes(window);
  PaintStatusBar(1);
}

void RefreshMapStatusPanes(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!BarAlive() || !map || window != GetFrontDocWindow()) return;
  SetStatusPaneText(0, DisplayValue(map).c_str());
  const std::string none = Text(kMsgStatusNoLayer);
  std::string editable = none;
  if (map->editable) editable = map->editable == map->cosmetic ? Text(kMsgCosmeticLayer) : LayerNameOf(map->editable);
  SetStatusPaneText(1, WithName(kMsgEditableLayer, editable).c_str());
  LayerRecord *selected = GetEditableLayer(window, map);
  std::string selection = none;
  if (selected) selection = selected == map->cosmetic ? Text(kMsgCosmeticLayer) : LayerNameOf(selected);
  // On a seamless layer the rows selected are a member's: the pane names that member, the
  // table whose rows SelectionInfo, Browse and Update of Selection give.
  if (selected && IsSeamlessLayer(selected)) {
    const TableStorage *base = GetTableSourceRecord(GetSelectionTable());
    if (const TableRecord *member = base ? GetOwnerTable(base) : nullptr; member && member->name[0])
      selection = member->name;
  }
  SetStatusPaneText(2, WithName(kMsgSelectionLayer, selection).c_str());
  int snap = 0;
  QuerySnapMode(window, &snap);
  SetStatusPaneText(4, snap ? Text(kMsgSnap).c_str() : "");
  // The trace switch shares its pane with a timed window's drawing time, which wins.
  if (!IsDrawTimeCaptured(window)) SetStatusPaneText(5, IsTraceModeOn() ? Text(kMsgKeyMode).c_str() : "");
  SetStatusPaneText(6, IsStreamModeOn() ? Text(kMsgStreamMode).c_str() : "");
}

void PaintStatusBar(int force) {
  if (!BarAlive() || !g_bar.visible) return;
  if (force || !g_bar.panesShown) ++g_bar.paints;
  g_bar.panesShown = true;
  Record();
}

void SetPanePopupAllowed(int pane, int flag) {
  if (pane == 0 || pane == 1) g_bar.popupAllowed[pane] = flag != 0;
  // The next update of a map applies it.
  if (g_bar.lastType == kWinMap) g_bar.lastType = -1;
}

void GetStatusPaneRect(int pane, int rect[4]) {
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  if (pane < 0 || pane >= kStatusPaneCount) return;
  const Pane &p = g_bar.panes[pane];
  rect[0] = p.left;
  rect[1] = p.top;
  rect[2] = p.right;
  rect[3] = p.bottom;
}

int StatusPaneAt(int x, int y) {
  for (int i = 0; i < kStatusPaneCount; ++i) {
    const Pane &p = g_bar.panes[i];
    if (p.visible && x >= p.left && x < p.right && y >= p.top && y < p.bottom) return i;
  }
  return -1;
}

FwObject OpenStatusPanePopup(FwObject front, int pane) {
  MapWindowRecord *map = GetMapRecord(front);
  if (!BarAlive() || !map || (pane != 0 && pane != 1) || !g_bar.panes[pane].popup) return 0;
  ClosePopupWindow();
  StatusPopup popup;
  popup.front = front;
  popup.type = kWinMap;
  popup.pane = pane;
  if (pane == 0) {
    popup.items = {Text(kMsgZoomItem), Text(kMsgScaleItem), Text(kMsgPositionItem)};
    // Display 1 (zoom) is the first item, 0 (scale) the second, 2 (position) the third.
    popup.selection = map->statusDisplay == 1 ? 0 : map->statusDisplay == 0 ? 1 : 2;
  } else {
    popup.items.push_back(Text(kMsgCosmeticLayer));
    for (int i = 0; LayerRecord *layer = GetMapLayer(map, i); ++i) {
      popup.items.push_back(LayerNameOf(layer));
      popup.layers.push_back(layer);
    }
    popup.items.push_back(Text(kMsgStatusNoLayer));
    popup.selection = static_cast<int>(popup.items.size()) - 1;
    if (map->editable && map->editable == map->cosmetic) popup.selection = 0;
    for (std::size_t i = 0; i < popup.layers.size(); ++i)
      if (popup.layers[i] == map->editable) popup.selection = static_cast<int>(i) + 1;
  }
  // Above the pane, as wide as it, at most ten items high.
  int area[4];
  GetDocumentArea(area);
  const Pane &p = g_bar.panes[pane];
  const int shown = static_cast<int>(popup.items.size() < 10 ? popup.items.size() : 10);
  const int bottom = area[3] - g_bar.height + p.top;
  AppWindowCreate a;
  a.rect[0] = p.left;
  a.rect[1] = bottom - shown * (2 * kFontSize);
  if (a.rect[1] < 0) a.rect[1] = 0;
  a.rect[2] = p.right;
  a.rect[3] = bottom;
  a.title = "";
  a.kind = 7;
  a.document = 0;
  a.background = 0xFFFFFF;
  a.type = kWinStatusPopup;
  FwObject window = CreateAppWindow(&a);
  if (!window) return 0;
  popup.window = window;
  g_popup = std::move(popup);
  ShowWin(window, 1);
  return window;
}

FwObject GetStatusPopupWindow() { return PopupAlive() ? g_popup.window : 0; }
const std::vector<std::string> &GetStatusPopupItems() { return g_popup.items; }
int GetStatusPopupSelection() { return PopupAlive() ? g_popup.selection : -1; }

std::string ComposeStatusPopupStatement(int item) {
  if (!PopupAlive() || item < 0 || item >= static_cast<int>(g_popup.items.size())) return "";
  MapWindowRecord *map = GetMapRecord(g_popup.front);
  if (!map) return "";
  char text[160];
  if (g_popup.pane == 0) {
    static const char *const kModes[3] = {"Zoom", "Scale", "Position"};
    std::snprintf(text, sizeof text, "Set Map Display %s", kModes[item < 3 ? item : 2]);
    return text;
  }
  if (item == 0) {
    std::snprintf(text, sizeof text, "Set Map Layer 0 Editable On");
    return text;
  }
  if (item == static_cast<int>(g_popup.items.size()) - 1) {
    // None: the layer that is editable now stops being so; nothing when none is.
    if (!map->editable) return "";
    const int number = map->editable == map->cosmetic ? 0 : GetMapLayerIndex(map, map->editable) + 1;
    if (number < 0) return "";
    std::snprintf(text, sizeof text, "Set Map Layer %d Editable Off", number);
    return text;
  }
  const int index = GetMapLayerIndex(map, g_popup.layers[item - 1]);
  if (index < 0) return "";
  std::snprintf(text, sizeof text, "Set Map Layer %d Editable On", index + 1);
  return text;
}

void ChooseStatusPopupItem(int item) {
  const std::string statement = ComposeStatusPopupStatement(item);
  FwObject front = g_popup.front;
  ClosePopupWindow();
  if (statement.empty()) return;
  RunStatementText(statement.c_str(), 1);
  if (front && GetWindowRecord(front)) RefreshMapStatusPanes(front);
}

void InstallStatusBarWindows() {
  SetWindowTypeHandler(kWinStatusBar, HandleStatusBarEvent);
  SetWindowTypeHandler(kWinStatusPopup, HandleStatusPopupEvent);
  // The dialogs' help and prompt texts go to the bar, and their end brings the panes back.
  DialogShellHooks shell = GetDialogShellHooks();
  shell.setStatusBarText = [](const char *text) { SetStatusBarText(text); };
  shell.paintStatusBar = [] { PaintStatusBar(0); };
  SetDialogShellHooks(shell);
}

void DestroyStatusBar() {
  ClosePopupWindow();
  FwObject window = g_bar.window;
  g_bar = StatusBar{};
  if (window && GetWindowRecord(window)) CloseAppWindow(window);
}

}  // namespace cv
