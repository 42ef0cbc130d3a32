// Theme legend windows. The floating Theme Legend window shows the legends of the front
// map, or the legend of the front graph made without a template; a window of Create
// Legend shows those of the map (or graph) it was made for, is linked to that
// map so that every redraw of the map (a theme made, changed or removed, a layer removed or
// hidden) lays it out again, and closes with it. A Create Legend window made while its map
// is the next document's parent is the map's child: it sizes itself to its legends, and
// printing or saving the map draws it where it lies over the map.
//
// The legends are laid out again from the map's layers at every paint and every output, so
// a window never holds a layer that has gone; the entries it keeps answer which legend lies
// under a point and are rebuilt with the layout.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "windows/graph/graph_window.h"
#include "output/map_print.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "render/text_output.h"
#include "themes/grid_theme_part.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"
#include "foundation/units.h"
#include "output/window_export.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

enum ThemeLegendText : unsigned {
  kTextNoLegends = 417,
  kTextFloatingTitle = 3144,
  kTextLegendOf = 3213,
};


ThemeLegendWindowRecord *RecordOf(FwObject window) {
  int type = 0;
  void *data = nullptr;
  if (!window || !GetWindowTypeAndData(window, &type, &data) || type != kWinThemeLegend) return nullptr;
  return static_cast<ThemeLegendWindowRecord *>(data);
}

MapWindowRecord *SourceMap(const ThemeLegendWindowRecord *r) {
  return r && r->source && IsWindowInList(r->source) ? GetMapRecord(r->source) : nullptr;
}

// A graph made without a template shows its own legend in a legend window.
GraphWindowRecord *PlainGraph(FwObject window) {
  GraphWindowRecord *g = window && IsWindowInList(window) ? GetGraphRecord(window) : nullptr;
  return g && !IsKitGraph(g) ? g : nullptr;
}

GraphWindowRecord *SourceGraph(const ThemeLegendWindowRecord *r) { return r ? PlainGraph(r->source) : nullptr; }

// The map's zoom in a theme's reference unit: charts whose sizes follow the map are drawn
// at their reference zoom over this.
double SizeScale(const MapWindowRecord *map, const ThemeRecord *theme) {
  if (!map || !theme || !(map->zoom > 0)) return 0;
  double out = 0;
  ConvertUnits(&out, theme->refUnit, map->zoom, GetMapDistanceUnit(map));
  return out > 0 ? out : 0;
}

bool TakesPart(const MapWindowRecord *map, const LayerRecord *layer) {
  if (layer && IsGridThemeLayer(layer)) return IsLayerDisplayed(map, layer);
  return layer && layer->theme && IsLayerDisplayed(map, layer) && (layer->theme->legendFlags & kLegendDisplayed);
}

// The theme a layer's legend shows: its own, or for a grid layer the grid theme read from
// the grid as it is drawn now (owned by the holder).
struct LegendTheme {
  explicit LegendTheme(const LayerRecord *layer) {
    if (layer && IsGridThemeLayer(layer)) {
      owned = LoadGridThemeFromLayer(layer);
      if (owned && !UpdateGridThemeBins(owned)) FreeThemeHandle(&owned);
      theme = owned;
    } else if (layer) {
      theme = layer->theme;
    }
  }
  ~LegendTheme() { FreeThemeHandle(&owned); }
  LegendTheme(const LegendTheme &) = delete;
  LegendTheme &operator=(const LegendTheme &) = delete;
  ThemeRecord *owned = nullptr;
  const ThemeRecord *theme = nullptr;
};

FontStyle DefaultLegendFont() {
  FontStyle font{};
  if (const FontStyle *f = GetDefaultFont(0); f && f->faceName[0] && f->pointSize > 0) {
    font = *f;
  } else {
    std::strncpy(font.faceName, "Arial", sizeof font.faceName - 1);
    font.pointSize = 9;
  }
  font.style = 0;
  font.halo = font.allCaps = font.expanded = 0;
  font.foreColor = 0x000000;
  font.opaque = 0;
  return font;
}

// Lays the legends of the record's map out for target: content size and entries.
void LayoutFor(FwObject target, ThemeLegendWindowRecord *r) {
  r->common.contentWidth = 0;
  r->widestColumn = 0;
  r->entryCount = 0;
  int height = static_cast<int>(std::lround(4 * (GetOutputDpi() > 0 ? GetOutputDpi() : 96.0) / 72.0));
  bool any = false;
  if (MapWindowRecord *map = SourceMap(r)) {
    const int count = std::min(GetMapLayerCount(map), kThemeLegendEntries);
    for (int i = 0; i < count; ++i) {
      const LayerRecord *layer = GetMapLayer(map, i);
      if (!TakesPart(map, layer)) continue;
      ThemeLegendMeasure m;
      const LegendTheme shown(layer);
      if (!shown.theme || !MeasureThemeLegend(target, shown.theme, SizeScale(map, shown.theme), &m)) continue;
      r->common.contentWidth = std::max(r->common.contentWidth, m.width);
      height += m.height;
      r->entries[r->entryCount++] = ThemeLegendWindowRecord::Entry{height, layer};
      r->widestColumn = std::max(r->widestColumn, m.widestColumn);
      any = true;
    }
  } else if (GraphWindowRecord *g = SourceGraph(r)) {
    int width = 0, legendHeight = 0;
    MeasureGraphLegend(target, g, &width, &legendHeight);
    if (width > 0 && legendHeight > 0) {
      r->common.contentWidth = width;
      r->widestColumn = width;
      height += legendHeight;
      any = true;
    }
  }
  if (!any) {
    const FontStyle font = DefaultLegendFont();
    SelectFontStyle(target, &font);
    const char *text = LoadResString(kTextNoLegends);
    int leading = 0, ascent = 0, descent = 0;
    GetFontMetricsEx(target, &leading, &ascent, &descent);
    r->common.contentWidth = TextExtentEx(target, text, static_cast<int>(std::strlen(text))) + 8;
    height = leading + ascent + descent + 8;
  }
  r->common.contentHeight = height;
}

// The floating window follows the map or plain graph in front; while another kind of
// window is in front it keeps what it showed, or takes the top map.
void FollowFrontMap(ThemeLegendWindowRecord *r) {
  if (!r->floating) return;
  const FwObject front = GetFrontDocWindow();
  if (front && (GetMapRecord(front) || PlainGraph(front))) {
    r->source = front;
    return;
  }
  if (!r->source || !IsWindowInList(r->source) || !(GetMapRecord(r->source) || PlainGraph(r->source)))
    r->source = GetTopWindowOfType(kWinMap);
}

// An embedded window takes the size of its legends, kept inside its map.
void SizeEmbedded(FwObject window, ThemeLegendWindowRecord *r) {
  if (!r->embedded) return;
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  const int w = std::max(1, r->common.contentWidth), h = std::max(1, r->common.contentHeight);
  if (client[2] - client[0] == w && client[3] - client[1] == h) return;
  int outer[4] = {0, 0, 0, 0};
  GetWinOuterRect(window, outer);
  int x = outer[0], y = outer[1];
  if (r->source && IsWindowInList(r->source)) {
    int parent[4] = {0, 0, 0, 0};
    GetWindowClientRect(r->source, parent);
    const int pw = parent[2] - parent[0], ph = parent[3] - parent[1];
    x = std::max(0, std::min(x, pw - w));
    y = std::max(0, std::min(y, ph - h));
  }
  MoveAppWindow(window, x, y, w, h);
  if (HasOffscreenBitmap(window)) ResizeOffscreenBitmap(window);
}

void Relayout(FwObject window, ThemeLegendWindowRecord *r) {
  FollowFrontMap(r);
  if (!HasOffscreenBitmap(window)) CreateOffscreenBitmap(window, nullptr);
  FwObject target = GetOffscreenTarget(window);
  if (!target) return;
  r->common.scrollX = r->common.scrollY = 0;
  LayoutFor(target, r);
  SizeEmbedded(window, r);
  UpdateListWindowScroll(window, &r->common);
}

void Redraw(FwObject window, ThemeLegendWindowRecord *r) {
  Relayout(window, r);
  FwObject target = GetOffscreenTarget(window);
  if (!target || !BeginOffscreenDraw(window, 0)) return;
  ClearDrawTarget(target, 0xFFFFFF);
  const IntPoint origin{-r->common.scrollX, -r->common.scrollY};
  PaintThemeLegendContent(target, r, &origin);
  EndOffscreenDraw(window, 1);
}

int HandleLegendEvent(FwObject window, WindowEvent *event, void **typeRecord) {
  auto *r = typeRecord ? static_cast<ThemeLegendWindowRecord *>(*typeRecord) : nullptr;
  if (!r || !event) return DocWindowDefaultEvent(window, event, nullptr);
  std::uint32_t code = event->code;
  if (code == kEvProgram) code = static_cast<std::uint32_t>(event->param1);
  switch (code) {
    case kEvPaint:
      Redraw(window, r);
      return 1;
    case kEvResize:
      UpdateListWindowScroll(window, &r->common);
      return DocWindowDefaultEvent(window, event, nullptr);
    case kEvClose:
      if (r->floating) ShowToolWindow(window, 0);
      else CloseAppWindow(window);
      return 1;
    case kEvVScroll:
    case kEvHScroll:
      ScrollListWindow(window, event, &r->common);
      return 1;
    case kEvDoubleClick:
      // A double-click on a graph's legend opens the legend's settings (not in a legend
      // embedded in its window).
      if (!r->embedded) {
        if (r->source && PlainGraph(r->source)) {
          RunGraphLegendDialog(r->source);
          ReportErrors(1);
          return 1;
        }
      }
      break;
    case kEvNotification: {
      auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      if (!n) break;
      // Only the map a legend follows sends it the close request (its link); a broadcast
      // one closes every legend but the floating window.
      if (n->notice == kNoticeSourceClosing && !r->floating) {
        r->source = 0;
        CloseAppWindow(window);
        return 1;
      }
      if (n->notice == kNoticeSourceRedrew || n->notice == kNoticeLooksChanged) {
        Redraw(window, r);
        InvalidateWindow(window, nullptr);
      }
      break;
    }
    default:
      break;
  }
  return DocWindowDefaultEvent(window, event, nullptr);
}

void LegendWindowClosing(FwObject window) {
  // A map going takes itself out of every legend that showed it, and those legends are
  // drawn again: otherwise the window kept the closed map's legends until something else
  // made it paint.
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinThemeLegend || !a->typeRecord) continue;
    auto *r = static_cast<ThemeLegendWindowRecord *>(a->typeRecord);
    if (r->source != window) continue;
    r->source = 0;
    if (a->window != window && !a->closing) InvalidateWindow(a->window, nullptr);
  }
  AppWindowRecord *record = GetWindowRecord(window);
  if (!record || record->type != kWinThemeLegend || !record->typeRecord) return;
  auto *r = static_cast<ThemeLegendWindowRecord *>(record->typeRecord);
  if (r->floating) SetSingleWindow(kSingleThemeLegend, 0);
  delete r;
  record->typeRecord = nullptr;
}

// A map or graph redrew: the floating window, while shown, follows the one in front.
void MapWindowChanged(FwObject window, int type) {
  if (type != kWinMap && type != kWinGraph) return;
  FwObject floating = GetSingleWindow(kSingleThemeLegend);
  ThemeLegendWindowRecord *r = RecordOf(floating);
  if (!r || !IsWindowShown(floating)) return;
  if (r->source == window || GetTopWindowOfType(kWinMap) == window || GetFrontDocWindow() == window) {
    Redraw(floating, r);
    InvalidateWindow(floating, nullptr);
  }
}

// Save Window: the legends laid out at the output's resolution from the top left.
int DrawLegendForOutput(FwObject window, FwObject target, const IntRect *rect, const IntRect *, void *) {
  ThemeLegendWindowRecord *r = RecordOf(window);
  if (!r) return 0;
  auto copy = std::make_unique<ThemeLegendWindowRecord>(*r);
  FollowFrontMap(copy.get());
  LayoutFor(target, copy.get());
  const IntPoint origin{rect ? rect->x1 : 0, rect ? rect->y1 : 0};
  PaintThemeLegendContent(target, copy.get(), &origin);
  return 1;
}

// A picture of a legend window holds all of its legends, not the part the window scrolls
// to: the window's size, grown to its content where that is larger.
int LegendPictureSize(FwObject window, int *width, int *height) {
  ThemeLegendWindowRecord *r = RecordOf(window);
  if (!r) return 0;
  int client[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, client);
  *width = std::max({1, r->common.contentWidth, client[2] - client[0]});
  *height = std::max({1, r->common.contentHeight, client[3] - client[1]});
  return 1;
}

// ---- Attached to a map's print and export --------------------------------------------------------

std::unique_ptr<ThemeLegendWindowRecord> g_attachedLayout;
FwObject g_attachedLegend = 0;

FwObject AttachedWindow(FwObject legend) {
  ThemeLegendWindowRecord *r = RecordOf(legend);
  return r && r->embedded && !r->floating ? r->source : 0;
}

int AttachedLayout(FwObject legend, FwObject target, int *width, int *height) {
  ThemeLegendWindowRecord *r = RecordOf(legend);
  if (!r || !target) return 0;
  g_attachedLayout = std::make_unique<ThemeLegendWindowRecord>(*r);
  g_attachedLegend = legend;
  LayoutFor(target, g_attachedLayout.get());
  if (width) *width = g_attachedLayout->common.contentWidth;
  if (height) *height = g_attachedLayout->common.contentHeight;
  return 1;
}

int AttachedDraw(FwObject legend, FwObject target, const IntRect *device, const DisplayContext *, int) {
  if (!device || !target || legend != g_attachedLegend || !g_attachedLayout) return 0;
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  const FwPen pen{1, 2, 0, 0x000000};
  const FwBrush white{2, 0xFFFFFF};
  SetPen(target, &pen);
  SetBrush(target, &white);
  DrawIntRect(target, device);
  SetDrawTools(target, &tools);
  const IntPoint origin{device->x1, device->y1};
  PaintThemeLegendContent(target, g_attachedLayout.get(), &origin);
  g_attachedLayout.reset();
  g_attachedLegend = 0;
  return 1;
}

// The title of a map's or graph's legend window: the window's title in the legend's words.
std::string LegendTitleOf(FwObject source) {
  char mapTitle[kWindowTitleSize] = "";
  GetWinText(source, mapTitle, sizeof mapTitle);
  char title[kWindowTitleSize + 64] = "";
  std::snprintf(title, sizeof title, LoadResString(kTextLegendOf), mapTitle);
  return title;
}

// A map's or graph's title changed: its legend windows without a title of their own
// take the new one, and a legend window whose title went back to the default takes its
// map's again.
void LegendsFollowTitle(FwObject window) {
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinThemeLegend || !a->typeRecord || a->closing || a->explicitTitle) continue;
    const auto *r = static_cast<const ThemeLegendWindowRecord *>(a->typeRecord);
    if (r->floating || !r->source || (r->source != window && a->window != window)) continue;
    const std::string title = ComposeDefaultTitle(kWinThemeLegend, LegendTitleOf(r->source).c_str());
    if (std::strcmp(title.c_str(), a->title) != 0) MakeWindowTitle(a->window, kWinThemeLegend, title.c_str());
  }
}

FwObject MakeLegendWindow(ThemeLegendWindowRecord *r, const char *title, FwObject parent, int kind) {
  AppWindowCreate a;
  int area[4] = {0, 0, 640, 480};
  GetDocumentArea(area);
  if (parent) {
    a.rect[0] = 8;
    a.rect[1] = 8;
  } else {
    a.rect[0] = std::max(0, area[2] - 250 - 8);
    a.rect[1] = std::max(0, area[3] - 88 - 8);
  }
  a.rect[2] = a.rect[0] + 250;
  a.rect[3] = a.rect[1] + 88;
  a.title = title;
  a.kind = kind;
  a.document = 0;
  a.parent = parent;
  a.background = 0xFFFFFF;
  a.type = kWinThemeLegend;
  a.typeRecord = r;
  if (parent) {
    // The child stands at its own place in its map, whatever the next document's style.
    SetNextDocumentStyle(0);
  }
  FwObject window = CreateAppWindow(&a);
  if (window && parent) MoveAppWindow(window, 8, 8, 250, 88);
  return window;
}

// The Window menu's Legend command shows the Legend window, or hides it when it shows.
constexpr long kCommandLegendWindow = 606;

int LegendMenuCommand(long id) {
  if (id != kCommandLegendWindow) return kMenuCommandNotMine;
  FwObject window = CreateThemeLegendWindow();
  if (!window) return 0;
  ShowToolWindow(window, -1);
  return 1;
}

}  // namespace

ThemeLegendWindowRecord *GetThemeLegendRecord(FwObject window) { return RecordOf(window); }

FwObject CreateThemeLegendWindow() {
  if (FwObject w = GetSingleWindow(kSingleThemeLegend)) return w;
  auto *r = new ThemeLegendWindowRecord{};
  r->floating = true;
  const std::string title = LoadResString(kTextFloatingTitle);
  FwObject window = MakeLegendWindow(r, title.c_str(), 0, 7);
  if (!window) {
    delete r;
    return 0;
  }
  SetSingleWindow(kSingleThemeLegend, window);
  ShowWin(window, 0);
  EnableOffscreenDrawing(window);
  Relayout(window, r);
  return window;
}

FwObject CreateMapLegendWindow(FwObject source, int hide) {
  if (!source || !IsWindowInList(source)) return 0;
  const bool embedded = GetNextDocumentParent() == source;
  auto *r = new ThemeLegendWindowRecord{};
  r->embedded = embedded ? 1 : 0;
  r->source = source;
  const std::string title = LegendTitleOf(source);
  FwObject window = MakeLegendWindow(r, title.c_str(), embedded ? source : 0, embedded ? 2 : 7);
  if (!window) {
    delete r;
    return 0;
  }
  EnableOffscreenDrawing(window);
  AddWindowLink(false, source, window, 0);
  Relayout(window, r);
  if (hide) ShowWin(window, 0);
  else ShowToolWindow(window, 1);
  Redraw(window, r);
  return window;
}

void LayoutThemeLegendWindow(FwObject window, ThemeLegendWindowRecord *r) {
  if (window && r) Relayout(window, r);
}

void PaintThemeLegendContent(FwObject target, ThemeLegendWindowRecord *r, const IntPoint *origin) {
  if (!target || !r || !origin) return;
  FwDrawTools tools{};
  GetDrawTools(target, &tools);
  MapWindowRecord *map = SourceMap(r);
  IntPoint at{origin->x, origin->y};
  bool any = false;
  for (int i = 0; map && i < r->entryCount; ++i) {
    // The entry's layer stands only while the map still holds it.
    const LayerRecord *layer = r->entries[i].layer;
    if (GetMapLayerIndex(map, layer) < 0 || !TakesPart(map, layer)) continue;
    at.x = origin->x;
    const LegendTheme shown(layer);
    if (!shown.theme) continue;
    DrawThemeLegend(target, shown.theme, SizeScale(map, shown.theme), &at);
    any = true;
  }
  if (GraphWindowRecord *g = map ? nullptr : SourceGraph(r)) {
    DrawGraphLegend(target, g, origin->x, origin->y);
    any = true;
  }
  if (!any) {
    const FontStyle font = DefaultLegendFont();
    SelectFontStyle(target, &font);
    int leading = 0, ascent = 0, descent = 0;
    GetFontMetricsEx(target, &leading, &ascent, &descent);
    const char *text = LoadResString(kTextNoLegends);
    TextOutEx(target, origin->x + 4, origin->y + leading + 4, text, static_cast<int>(std::strlen(text)));
  }
  SetDrawTools(target, &tools);
}

void UpdateLegendWindows(FwObject source) {
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinThemeLegend || !a->typeRecord) continue;
    auto *r = static_cast<ThemeLegendWindowRecord *>(a->typeRecord);
    if (source && !r->floating && r->source != source) continue;
    Redraw(a->window, r);
    InvalidateWindow(a->window, nullptr);
  }
}

int WindowHasThemeLegend(FwObject window) {
  if (PlainGraph(window)) return 1;
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return 0;
  for (int i = 0; i < GetMapLayerCount(map); ++i) {
    const LayerRecord *layer = GetMapLayer(map, i);
    if (layer && layer->theme && (layer->theme->legendFlags & kLegendDisplayed)) return 1;
    if (IsGridThemeLayer(layer)) return 1;
  }
  return 0;
}

void InstallThemeLegendWindows() {
  SetWindowTypeHandler(kWinThemeLegend, HandleLegendEvent);
  SetWindowOutputDrawer(kWinThemeLegend, DrawLegendForOutput);
  SetWindowOutputSize(kWinThemeLegend, LegendPictureSize);
  WindowEvents().windowClosing.Add(LegendWindowClosing);
  WindowEvents().windowChanged.Add(MapWindowChanged);
  WindowEvents().windowRetitled.Add(LegendsFollowTitle);
  AttachedLegendHooks legend;
  legend.attachedWindow = AttachedWindow;
  legend.layout = AttachedLayout;
  legend.draw = AttachedDraw;
  SetAttachedLegendHooks(legend);
  AddMenuCommandHandler(LegendMenuCommand);
}

}  // namespace cv
