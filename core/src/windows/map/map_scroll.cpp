// The map window's scroll bars: both run from 0 to 16384 over the map's world bounds (the
// union of its layers' extents), laid out along the system's axes so that the top of the
// map is position 0 of the vertical bar. The positions follow the view's centre after
// every view change and are given to the window's bars, whose thumbs are as long against
// the bar as the view against the world. An arrow pans a tenth of the window, a click in
// the trough the window less that tenth, the thumb let go the centre to where it stands.
#include <algorithm>
#include <cmath>

#include "windows/map/map_window.h"
#include "windows/registry/window_scrolling.h"

namespace cv {

namespace {

constexpr double kScrollMax = 16384;

// One axis's position of the view's centre over the extent.
std::int16_t AxisPosition(double centre, double viewSize, double origin, double extentSize) {
  if (std::fabs(viewSize) < std::fabs(extentSize)) {
    double p = (centre - viewSize / 2 - origin) * kScrollMax / (extentSize - viewSize) + 0.5;
    p = std::clamp(p, 0.0, kScrollMax);
    return static_cast<std::int16_t>(p);
  }
  const bool positive = extentSize >= 0;
  const double viewLow = std::min(centre - viewSize / 2, centre + viewSize / 2);
  const double viewHigh = std::max(centre - viewSize / 2, centre + viewSize / 2);
  const double extentLow = std::min(origin, origin + extentSize);
  const double extentHigh = std::max(origin, origin + extentSize);
  if (viewLow > extentLow) return positive ? 16384 : 0;
  if (viewHigh < extentHigh) return positive ? 0 : 16384;
  return 8192;
}

// The extent laid out by the axis quadrant: quadrants 2 and 3 run x from its high end,
// quadrants 1 and 2 run y from its high end.
void LayOut(const DblRect &r, int quadrant, double *ox, double *oy, double *w, double *h) {
  const bool swapX = quadrant == 2 || quadrant == 3, swapY = quadrant == 1 || quadrant == 2;
  *ox = swapX ? r.x2 : r.x1;
  *w = swapX ? r.x1 - r.x2 : r.x2 - r.x1;
  *oy = swapY ? r.y2 : r.y1;
  *h = swapY ? r.y1 - r.y2 : r.y2 - r.y1;
}

}  // namespace

std::int16_t ComputeScrollPosition(double centre, double viewSize, double origin, double extentSize) {
  return AxisPosition(centre, viewSize, origin, extentSize);
}

void UpdateMapScrollBars(MapWindowRecord *map) {
  if (!map) return;
  MapScrollState &s = map->scroll;
  DblRect world = map->worldBounds;
  ClampCoordRect(&world);
  NormalizeDblRect(&world);
  int quadrant = GetCoordSysAxisQuadrant(&map->cs);
  if (quadrant < 1 || quadrant > 4) quadrant = 1;
  LayOut(world, quadrant, &s.originX, &s.originY, &s.width, &s.height);
  // The view one pixel wider on every side, in world terms.
  DblRect view = map->view;
  const double px = (view.x2 - view.x1) / (map->clientWidth > 0 ? map->clientWidth : 1);
  const double py = (view.y2 - view.y1) / (map->clientHeight > 0 ? map->clientHeight : 1);
  view.x1 -= px;
  view.x2 += px;
  view.y1 -= py;
  view.y2 += py;
  LayOut(view, quadrant, &s.viewX, &s.viewY, &s.viewWidth, &s.viewHeight);
  // With the map's scroll-bar setting on, a bar whose axis the view covers is disabled.
  const bool coversX = std::fabs(s.viewWidth) >= std::fabs(s.width);
  const bool coversY = std::fabs(s.viewHeight) >= std::fabs(s.height);
  s.rangeX = map->scrollBars && coversX ? 0 : 16384;
  s.rangeY = map->scrollBars && coversY ? 0 : 16384;
  DblPoint c{};
  DblRectCenter(&map->view, &c);
  ClampCoordPoint(&c);
  s.posX = AxisPosition(c.x, s.viewWidth, s.originX, s.width);
  s.posY = AxisPosition(c.y, s.viewHeight, s.originY, s.height);
  // The window's bars, when it has them: a bar's values run over the world less the view,
  // so a thumb of p over 16384 + p is the view's share of the world.
  const FwObject window = map->window;
  if (!window || !FwObjectExists(window)) return;
  for (int bar = 0; bar < 2; ++bar) {
    const double view = std::fabs(bar == 0 ? s.viewWidth : s.viewHeight);
    const double extent = std::fabs(bar == 0 ? s.width : s.height);
    double page = view < extent ? kScrollMax * view / (extent - view) : kScrollMax;
    page = std::clamp(std::round(page), 1.0, 1048576.0);
    SetWindowScrollRange(window, bar, 0, bar == 0 ? s.rangeX : s.rangeY);
    SetWindowScrollPage(window, bar, static_cast<int>(page));
    SetWindowScrollPos(window, bar, bar == 0 ? s.posX : s.posY);
  }
}

int ShowMapScrollBars(FwObject window, MapWindowRecord *map, int on) {
  if (!map) return 0;
  map->scrollBars = on ? 1 : 0;
  // The bars' strips come from the map's area or go back to it: the window's resize
  // gives the map its new size, then the bars take the view.
  if (!ShowWindowScrollBars(window, on != 0)) {
    UpdateMapScrollBars(map);
    return 0;
  }
  UpdateMapScrollBars(map);
  return 1;
}

void ScrollPositionToCentre(const MapWindowRecord *map, int posX, int posY, DblPoint *centre) {
  const MapScrollState &s = map->scroll;
  constexpr double kStep = 1.0 / 16384;  // 6.103515625e-05
  centre->x = (s.width - s.viewWidth) * posX * kStep + s.originX + s.viewWidth / 2;
  centre->y = (s.height - s.viewHeight) * posY * kStep + s.originY + s.viewHeight / 2;
}

int ScrollMapTo(FwObject window, MapWindowRecord *map, int bar, int position) {
  if (!map) return 0;
  const MapScrollState &s = map->scroll;
  if ((bar == 0 ? s.rangeX : s.rangeY) == 0) return 0;
  position = std::clamp(position, 0, 16384);
  DblPoint c{};
  ScrollPositionToCentre(map, bar == 0 ? position : s.posX, bar == 0 ? s.posY : position, &c);
  // Only the axis scrolled moves.
  DblPoint now{};
  DblRectCenter(&map->view, &now);
  if (bar == 0) c.y = now.y;
  else c.x = now.x;
  SetMapCentre(window, map, &c);
  return 1;
}

int ScrollMapByBar(FwObject window, MapWindowRecord *map, int bar, int action, int position) {
  if (!map) return 0;
  if ((bar == 0 ? map->scroll.rangeX : map->scroll.rangeY) == 0) return 0;
  if (action == 5) return ScrollMapTo(window, map, bar, position);
  // The contents move by a tenth of the window (an arrow) or the window less its tenth (the
  // trough): up and left bring what lies above or left of the view into it.
  const int size = bar == 0 ? map->clientWidth : map->clientHeight;
  const int line = size / 10, page = size - size / 10;
  int shift = 0;
  switch (action) {
    case 1: shift = line; break;
    case 2: shift = -line; break;
    case 3: shift = page; break;
    case 4: shift = -page; break;
    default: return 0;
  }
  if (shift == 0) return 0;
  DblPoint c{};
  DblRectCenter(&map->view, &c);
  double px = 0, py = 0;
  MapCoordsToPixel(map, &c, &px, &py);
  if (bar == 0) px -= shift;
  else py -= shift;
  DblPoint moved{};
  MapPixelToCoords(map, px, py, &moved);
  // Only the axis scrolled moves.
  if (bar == 0) moved.y = c.y;
  else moved.x = c.x;
  SetMapCentre(window, map, &moved);
  return 1;
}

}  // namespace cv
