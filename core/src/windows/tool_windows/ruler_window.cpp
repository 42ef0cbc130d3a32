// The ruler window: its record (measured points in the map's coordinates, the two
// distances), the measured path drawn into the map with an exclusive-or pen (drawing a
// segment twice erases it), and the two lines of text it shows.
//
// The distances are recomputed from the point list every time instead of being kept up
// by additions and subtractions: taking a point off can then never leave a total that
// includes a segment no longer measured (or goes below zero).
#include "windows/tool_windows/ruler_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/dialog_controls.h"
#include "render/fonts.h"
#include "windows/map/map_window.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "render/text_output.h"
#include "foundation/units.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

constexpr unsigned kResDistance = 3125;
constexpr unsigned kResTotal = 3126;
constexpr unsigned kResWidthSample = 3127;
constexpr unsigned kResTabSample = 3128;
constexpr unsigned kResTitle = 3145;
constexpr unsigned kResCartesian = 5170;
constexpr unsigned kResSpherical = 5171;
constexpr unsigned kResEllipsoidal = 5172;
constexpr std::uint32_t kPathGrey = 0x808080;

std::string g_lines[2];

RulerWindowRecord *RecordOf(FwObject window) {
  AppWindowRecord *r = window ? GetWindowRecord(window) : nullptr;
  return r && r->type == kWinRuler ? static_cast<RulerWindowRecord *>(r->typeRecord) : nullptr;
}

MapWindowRecord *MeasuredMap(const RulerWindowRecord *rec) {
  return rec && rec->measured ? GetMapRecord(rec->measured) : nullptr;
}

IntPoint ToDevice(const MapWindowRecord *map, const DblPoint &p) {
  double x = 0, y = 0;
  MapCoordsToPixel(map, &p, &x, &y);
  auto clamp = [](double v) {
    if (!(v > -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(std::lround(v));
  };
  return IntPoint{clamp(x), clamp(y)};
}

double Distance(const MapWindowRecord *map, const DblPoint &a, const DblPoint &b) {
  return ComputeDistance(&a, &b, &map->cs, GetMapDistanceUnit(map), CoordSysUnits(&map->cs),
                         MapDistanceMethod(map), nullptr, 1);
}

// Drawing into the measured map's bitmap with the exclusive-or grey pen, unsmoothed (an
// antialiased pixel would not come back when drawn again). Outside a repaint of the map
// the screen is handed the picture as it is when the pen is put away: a repaint would
// draw the map anew, and without the copy the path would not show until then.
struct PathPen {
  FwObject window = 0;
  FwObject target = 0;
  FwDrawTools saved{};
  int smoothing = 0;
  explicit PathPen(FwObject measured) : window(measured) {
    target = window ? GetOffscreenTarget(window) : 0;
    if (!target) return;
    GetDrawTools(target, &saved);
    smoothing = SetSmoothingMode(target, 0);
    FwPen pen{1, 2, 0, kPathGrey};
    SetPen(target, &pen);
    FwBrush brush{1, 0};
    SetBrush(target, &brush);
    SetRasterOp(target, kRopXorPen);
  }
  ~PathPen() {
    if (!target) return;
    SetSmoothingMode(target, smoothing);
    SetDrawTools(target, &saved);
    if (!IsOffscreenDrawingWindow(window)) BlitOffscreen(window);
  }
  PathPen(const PathPen &) = delete;
  PathPen &operator=(const PathPen &) = delete;
  void Segment(IntPoint a, IntPoint b) const {
    if (target) DrawLine(target, a.x, a.y, b.x, b.y);
  }
  // The point marker: a square two pixels round the point.
  void Mark(IntPoint p) const {
    if (!target) return;
    IntRect r{p.x - 2, p.y - 2, p.x + 3, p.y + 3};
    DrawIntRect(target, &r);
  }
};

// Draws (or, drawn again, erases) every segment and every final point's mark.
void DrawWholePath(const RulerWindowRecord *rec, const MapWindowRecord *map) {
  PathPen pen(rec->measured);
  const RulerPoint *previous = nullptr;
  for (auto *p = reinterpret_cast<const RulerPoint *>(rec->points.first); p; p = p->next) {
    IntPoint at = ToDevice(map, p->point);
    if (p->final) pen.Mark(at);
    if (previous) pen.Segment(ToDevice(map, previous->point), at);
    previous = p;
  }
  if (rec->rubberDrawn) pen.Segment(rec->rubberFrom, rec->rubberTo);
}

void EraseRubber(RulerWindowRecord *rec) {
  if (!rec->rubberDrawn) return;
  PathPen pen(rec->measured);
  pen.Segment(rec->rubberFrom, rec->rubberTo);
  rec->rubberDrawn = 0;
}

RulerPoint *LastPoint(const RulerWindowRecord *rec) {
  return reinterpret_cast<RulerPoint *>(rec->points.last);
}

// total: the segments up to the last final point; current: those after it, and the
// stretched segment from the last point to the pointer while the tool stretches one.
void Recompute(RulerWindowRecord *rec) {
  rec->current = rec->total = 0;
  const MapWindowRecord *map = MeasuredMap(rec);
  if (!map) return;
  double run = 0;
  const RulerPoint *previous = nullptr;
  for (auto *p = reinterpret_cast<const RulerPoint *>(rec->points.first); p; p = p->next) {
    if (previous) run += Distance(map, previous->point, p->point);
    if (p->final) {
      rec->total += run;
      run = 0;
    }
    previous = p;
  }
  if (previous && rec->stretching) {
    DblPoint pointer{};
    MapPixelToCoords(map, rec->stretched.x, rec->stretched.y, &pointer);
    run += Distance(map, previous->point, pointer);
  }
  rec->current = run;
}

std::string MethodText(const MapWindowRecord *map) {
  const int method = MapDistanceMethod(map);
  unsigned id = method == 0 ? kResSpherical : method == 1 ? kResCartesian : kResEllipsoidal;
  return LoadResString(id);
}

std::string Line(unsigned label, double value, const MapWindowRecord *map) {
  // A distance format without significant digits (its precision is not set) would round
  // a path of 1,758 miles to 0: the ruler then shows two decimals of its own.
  MapNumberFormat format = map->distanceFormat;
  if (format.significant <= 0) {
    format.significant = 15;
    format.decimals = 2;
  }
  char number[32];
  FormatDisplayNumber(number, 21, value, &format);
  char unit[41] = "";
  UnitAbbreviation(GetMapDistanceUnit(map), unit, sizeof unit);
  std::string text = LoadResString(label);
  text += "\t= ";
  text += number;
  text += ' ';
  text += unit;
  text += ' ';
  text += MethodText(map);
  return text;
}

void DrawLine(FwObject window, RulerWindowRecord *rec, const std::string &text, int line) {
  FwObject target = GetOffscreenTarget(window);
  if (!target) return;
  std::string label = text, value;
  std::size_t tab = text.find('\t');
  if (tab != std::string::npos) {
    label = text.substr(0, tab);
    value = text.substr(tab + 1);
  }
  // Blanks after the value wipe what a longer value left in the band.
  value += std::string(20, ' ');
  const std::uint32_t fore = GetInterfaceColour(21), back = GetInterfaceColour(18);
  FontStyle font = rec->font;
  font.foreColor = fore;
  font.backColor = back;
  SelectFontStyle(target, &font);
  int width = 0, height = 0;
  GetDrawTargetSize(target, &width, &height);
  // The line's own rows are cleared in the background colour, the first line's from the
  // window's top and the last line's to its bottom (the window's margin): a band reaching
  // into the other line would wipe the descenders of the line above it.
  FwBrush brush{2, back};
  FwPen none{0, 1, 0, back};
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  SetBrush(target, &brush);
  SetPen(target, &none);
  constexpr int kLines = 2;
  IntRect band{0, line == 0 ? 0 : 3 + line * rec->lineHeight, width,
               line == kLines - 1 ? std::max(height, 3 + kLines * rec->lineHeight + 3) : 3 + (line + 1) * rec->lineHeight};
  DrawIntRect(target, &band);
  SetDrawTools(target, &saved);
  SetBackColor(target, back);
  const int y = 3 + line * rec->lineHeight;   // text is placed by its top
  TextOutEx(target, 3, y, label.c_str(), static_cast<int>(label.size()));
  TextOutEx(target, 3 + rec->tab, y, value.c_str(), static_cast<int>(value.size()));
}

void FreePoints(RulerWindowRecord *rec) {
  while (!ListIsEmpty(&rec->points)) {
    RulerPoint *p = nullptr;
    ListRemoveEnd(&rec->points, &p, 0);
    ffree2(&p);
  }
}

void ResetDistances(RulerWindowRecord *rec) {
  rec->current = rec->total = 0;
}

}  // namespace

FwObject GetRulerWindow() {
  FwObject w = GetSingleWindow(kSingleRuler);
  return w && IsWindowInList(w) ? w : 0;
}

RulerWindowRecord *GetRulerRecord() { return RecordOf(GetRulerWindow()); }

FwObject CreateRulerWindow(const IntPoint *position) {
  if (FwObject w = GetRulerWindow()) return w;
  RulerWindowRecord *rec = nullptr;
  if (!falloc2(sizeof(RulerWindowRecord), &rec, nullptr) || !rec) return 0;
  std::memset(rec, 0, sizeof *rec);
  ListInit(&rec->points);
  if (const FontStyle *f = GetDefaultFont(0)) rec->font = *f;
  if (!rec->font.faceName[0]) std::strcpy(rec->font.faceName, "Sans");
  if (rec->font.pointSize <= 0) rec->font.pointSize = 9;
  // Measured with the text style on a scratch target at the screen's resolution.
  int width = 200, leading = 0, ascent = 10, descent = 3;
  if (FwObject scratch = CreateImageDrawTarget(4, 4)) {
    SelectFontStyle(scratch, &rec->font);
    std::string sample = LoadResString(kResWidthSample);
    width = TextExtentEx(scratch, sample.c_str(), static_cast<int>(sample.size()));
    std::string tab = LoadResString(kResTabSample);
    rec->tab = TextExtentEx(scratch, tab.c_str(), static_cast<int>(tab.size()));
    GetFontMetricsEx(scratch, &leading, &ascent, &descent);
    DestroyDrawTarget(scratch);
  }
  rec->lineHeight = leading + ascent + descent;
  if (rec->lineHeight <= 0) rec->lineHeight = 14;
  int area[4];
  GetDocumentArea(area);
  const int w = width + 6, h = 2 * rec->lineHeight + 6;
  int x = position ? position->x : area[2] - w - 8;
  int y = position ? position->y : area[1] + 8;
  AppWindowCreate a;
  a.rect[0] = x;
  a.rect[1] = y;
  a.rect[2] = x + w;
  a.rect[3] = y + h;
  std::string title = LoadResString(kResTitle);
  a.title = title.c_str();
  a.kind = 7;
  a.document = 0;
  a.styleX = 1;
  a.background = -1;
  a.type = kWinRuler;
  a.typeRecord = rec;
  // The registry knows the single window before its creation events arrive.
  FwObject window = CreateAppWindow(&a);
  if (!window) {
    ffree2(&rec);
    return 0;
  }
  SetSingleWindow(kSingleRuler, window);
  ShowWin(window, 0);
  EnableOffscreenDrawing(window);
  RulerRedraw(window, rec, 0);
  return window;
}

void ReleaseRulerWindowRecord(AppWindowRecord *r) {
  if (!r || r->type != kWinRuler || !r->typeRecord) return;
  auto *rec = static_cast<RulerWindowRecord *>(r->typeRecord);
  FreePoints(rec);
  ffree2(&rec);
  r->typeRecord = nullptr;
}

int HandleRulerEvent(FwObject window, WindowEvent *event, void **) {
  if (!event) return 0;
  switch (event->code) {
    case kEvPaint:
      if (RulerWindowRecord *rec = RecordOf(window)) RulerRedraw(window, rec, 1);
      return 1;
    case kEvClose:
      // Closing only hides it (the hiding notice sets both distances back to 0).
      ShowToolWindow(window, 0);
      return 1;
    case kEvNotification: {
      auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      if (n && n->notice == kNoticeToolWindowShown && n->row == 0) {
        // Hidden: the measurement is dropped, a new showing starts from nothing.
        if (RulerWindowRecord *rec = RecordOf(window)) {
          RulerClear();
          rec->stretching = 0;
          ResetDistances(rec);
          RulerRedraw(window, rec, 1);
        }
      }
      return 1;
    }
    case kEvCommand: case kEvKey: {
      // Commands and keys belong to the window in front.
      FwObject front = GetFrontWindow();
      if (front && front != window) return DispatchWindowEvent(front, event);
      return DocWindowDefaultEvent(0, event, nullptr);
    }
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

void RulerStart(FwObject window, int drawPath) {
  RulerWindowRecord *rec = GetRulerRecord();
  if (!rec) return;
  RulerClear();
  rec->measured = IsWindowType(window, kWinMap) ? window : 0;
  rec->drawPath = static_cast<std::uint16_t>(drawPath != 0);
  rec->stretching = 0;
  ResetDistances(rec);
}

void RulerTrackWindow(FwObject window, int mode) {
  FwObject ruler = GetRulerWindow();
  RulerWindowRecord *rec = RecordOf(ruler);
  if (!rec || window == ruler) return;
  if (mode == 0) {
    if (rec->measured != window) return;
    // The map goes: its path goes with it, nothing is erased in a closing window.
    FreePoints(rec);
    rec->measured = 0;
    rec->stretching = rec->rubberDrawn = 0;
    ResetDistances(rec);
    // The ruler is hidden when no map or layout is left to measure (the closing
    // window is still registered at this point).
    bool other = false;
    WindowCursor cursor;
    while (AppWindowRecord *r = NextWindowRecord(&cursor))
      if (r->window != window && (r->type == kWinMap || r->type == kWinLayout)) other = true;
    if (!other) ShowToolWindow(ruler, 0);
    if (RecordOf(ruler)) RulerRedraw(ruler, rec, 0);
    return;
  }
  if (rec->measured == window) return;
  int type = 0;
  GetWindowTypeAndData(window, &type, nullptr);
  if (!IsActivationType(type)) return;
  // Another window is in front: the measurement of the old one ends.
  RulerClear();
  rec->measured = type == kWinMap ? window : 0;
  rec->stretching = 0;
  ResetDistances(rec);
  RulerRedraw(ruler, rec, 0);
}

int RulerAddPoint(const DblPoint *point, int final) {
  RulerWindowRecord *rec = GetRulerRecord();
  const MapWindowRecord *map = MeasuredMap(rec);
  if (!rec || !map || !point) return 0;
  RulerPoint *node = nullptr;
  if (!falloc2(sizeof(RulerPoint), &node, nullptr) || !node) return 0;
  node->next = nullptr;
  node->point = *point;
  node->final = static_cast<std::uint16_t>(final != 0);
  IntPoint at = ToDevice(map, *point);
  if (rec->drawPath) {
    EraseRubber(rec);
    PathPen pen(rec->measured);
    if (final) pen.Mark(at);
    if (const RulerPoint *last = LastPoint(rec)) pen.Segment(ToDevice(map, last->point), at);
  }
  ListAdd(&rec->points, &node, 1);
  Recompute(rec);
  return 1;
}

int RulerEndPath() {
  RulerWindowRecord *rec = GetRulerRecord();
  const MapWindowRecord *map = MeasuredMap(rec);
  RulerPoint *last = rec ? LastPoint(rec) : nullptr;
  if (!map || !last) return 0;
  if (!last->final) {
    last->final = 1;
    if (rec->drawPath) PathPen(rec->measured).Mark(ToDevice(map, last->point));
  }
  Recompute(rec);
  return 1;
}

int RulerRemoveLastPoint(DblPoint *previous) {
  RulerWindowRecord *rec = GetRulerRecord();
  const MapWindowRecord *map = MeasuredMap(rec);
  if (!rec || !map || ListCount(&rec->points) < 2) return 0;
  RulerPoint *last = nullptr;
  ListRemoveEnd(&rec->points, &last, 1);
  if (rec->drawPath) {
    EraseRubber(rec);
    PathPen pen(rec->measured);
    IntPoint at = ToDevice(map, last->point);
    pen.Segment(ToDevice(map, LastPoint(rec)->point), at);
    if (last->final) pen.Mark(at);
  }
  ffree2(&last);
  if (previous && ListCount(&rec->points) >= 2) {
    auto *p = static_cast<RulerPoint *>(ListNth(&rec->points, ListCount(&rec->points) - 2));
    if (p) *previous = p->point;
  }
  Recompute(rec);
  return 0;
}

int RulerPointCount() {
  RulerWindowRecord *rec = GetRulerRecord();
  return rec ? ListCount(&rec->points) : 0;
}

void RulerSetStretch(const IntPoint *device) {
  RulerWindowRecord *rec = GetRulerRecord();
  const MapWindowRecord *map = MeasuredMap(rec);
  if (!rec) return;
  EraseRubber(rec);
  rec->stretching = device != nullptr;
  if (device) rec->stretched = *device;
  const RulerPoint *last = LastPoint(rec);
  if (device && map && last && rec->drawPath) {
    rec->rubberFrom = ToDevice(map, last->point);
    rec->rubberTo = *device;
    rec->rubberDrawn = 1;
    PathPen(rec->measured).Segment(rec->rubberFrom, rec->rubberTo);
  }
  Recompute(rec);
}

void RulerDrawPath(FwObject window) {
  RulerWindowRecord *rec = GetRulerRecord();
  const MapWindowRecord *map = MeasuredMap(rec);
  if (!rec || !map || !rec->drawPath || window != rec->measured) return;
  DrawWholePath(rec, map);
}

void RulerClear() {
  RulerWindowRecord *rec = GetRulerRecord();
  if (!rec) return;
  if (const MapWindowRecord *map = MeasuredMap(rec); map && rec->drawPath) DrawWholePath(rec, map);
  rec->rubberDrawn = 0;
  FreePoints(rec);
}

void RulerTakePathOff() {
  RulerWindowRecord *rec = GetRulerRecord();
  if (!rec) return;
  if (const MapWindowRecord *map = MeasuredMap(rec); map && rec->drawPath) DrawWholePath(rec, map);
  rec->rubberDrawn = 0;
  rec->stretching = 0;
  rec->drawPath = 0;
}

int RulerPathShown() {
  const RulerWindowRecord *rec = GetRulerRecord();
  return rec && rec->drawPath && MeasuredMap(rec) ? 1 : 0;
}

void RulerRedraw(FwObject window, RulerWindowRecord *rec, int fromDraw) {
  if (!window || !rec) return;
  if (fromDraw) {
    if (FwObject target = GetOffscreenTarget(window)) ClearDrawTarget(target, GetInterfaceColour(18));
  }
  const MapWindowRecord *map = MeasuredMap(rec);
  if (!map) {
    g_lines[0].clear();
    g_lines[1].clear();
    if (FwObject target = GetOffscreenTarget(window)) ClearDrawTarget(target, GetInterfaceColour(18));
    return;
  }
  if (!LastPoint(rec)) rec->stretching = 0;
  Recompute(rec);
  g_lines[0] = Line(kResDistance, rec->current, map);
  g_lines[1] = Line(kResTotal, rec->total + rec->current, map);
  // Outside a paint the lines change as the measure does (a click, the pointer stretching
  // the last segment): the screen is given the new picture at once, or, while another
  // window is drawing, a repaint is asked for.
  const int drawing = fromDraw ? 0 : BeginOffscreenDraw(window, 0);
  DrawLine(window, rec, g_lines[0], 0);
  DrawLine(window, rec, g_lines[1], 1);
  if (drawing) EndOffscreenDraw(window, 1);
  else if (!fromDraw) InvalidateWindow(window, nullptr);
}

void RulerFollowMap(FwObject window) {
  FwObject ruler = GetRulerWindow();
  RulerWindowRecord *rec = RecordOf(ruler);
  const MapWindowRecord *map = MeasuredMap(rec);
  if (!map || window != rec->measured) return;
  if (!LastPoint(rec)) rec->stretching = 0;
  Recompute(rec);
  if (Line(kResDistance, rec->current, map) != g_lines[0] || Line(kResTotal, rec->total + rec->current, map) != g_lines[1])
    RulerRedraw(ruler, rec, 0);
}

void GetRulerLines(char *first, int firstSize, char *second, int secondSize) {
  if (first && firstSize > 0) std::snprintf(first, static_cast<std::size_t>(firstSize), "%s", g_lines[0].c_str());
  if (second && secondSize > 0)
    std::snprintf(second, static_cast<std::size_t>(secondSize), "%s", g_lines[1].c_str());
}

std::string RulerText() {
  RulerWindowRecord *rec = GetRulerRecord();
  const MapWindowRecord *map = rec ? MeasuredMap(rec) : nullptr;
  if (!map) return std::string();
  if (!LastPoint(rec)) rec->stretching = 0;
  Recompute(rec);
  return Line(kResDistance, rec->current, map) + "\n" + Line(kResTotal, rec->total + rec->current, map);
}

void InstallRulerWindow() { SetWindowTypeHandler(kWinRuler, HandleRulerEvent); }

}  // namespace cv
