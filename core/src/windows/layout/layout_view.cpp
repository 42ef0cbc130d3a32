// The layout's view: the part of the page (inches) the window shows, its zoom (device
// inches per page inch, 6.25 % to 800 %), the centre, and the page kept against the
// window's left and top edges when it is smaller than the window.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "windows/layout/layout_window.h"
#include "dialogs/window_painting.h"
#include "foundation/message_ids.h"
#include "foundation/res_string.h"
#include "windows/registry/window_registry.h"
#include "windows/tool_windows/status_bar.h"

namespace cv {

namespace {

void ScreenDpi(double *x, double *y) {
  std::int16_t sx = 96, sy = 96;
  GetScreenResolution(&sx, &sy);
  *x = sx > 0 ? sx : 96;
  *y = sy > 0 ? sy : 96;
}

// Keeps the page in the window: a page narrower (or lower) than the view hugs its left
// (or top) edge; a larger page never leaves a gap at the right (or bottom) while there is
// more of it at the other side.
void KeepPageInView(const LayoutRecord *l, DblRect *view) {
  const double w = view->x2 - view->x1, h = view->y2 - view->y1;
  double dx = 0, dy = 0;
  if (l->extents.x2 < view->x2 && l->extents.x1 < view->x1) dx = l->extents.x2 - view->x2;
  if (view->x1 + dx < l->extents.x1 && w >= l->extents.x2 - l->extents.x1) dx = l->extents.x1 - view->x1;
  if (l->extents.y2 < view->y2 && l->extents.y1 < view->y1) dy = l->extents.y2 - view->y2;
  if (view->y1 + dy < l->extents.y1 && h >= l->extents.y2 - l->extents.y1) dy = l->extents.y1 - view->y1;
  view->x1 += dx;
  view->x2 += dx;
  view->y1 += dy;
  view->y2 += dy;
}

}  // namespace

double ClampLayoutZoomValue(double zoom) {
  if (!(zoom > kLayoutMinZoom)) return kLayoutMinZoom;
  if (zoom > kLayoutMaxZoom) return kLayoutMaxZoom;
  return zoom;
}

bool LayoutClientToInches(FwObject window, IntPoint client, DblPoint *inches) {
  const LayoutRecord *l = GetLayoutRecord(window);
  if (!l || !inches) return false;
  const IntRect a = LayoutViewArea(window, l);
  inches->x = l->view.x1 + (client.x - a.x1) * (l->view.x2 - l->view.x1) / (a.x2 - a.x1);
  inches->y = l->view.y1 + (client.y - a.y1) * (l->view.y2 - l->view.y1) / (a.y2 - a.y1);
  return true;
}

IntRect LayoutViewArea(FwObject window, const LayoutRecord *l) {
  int c[4] = {0, 0, 0, 0};
  if (window) GetWindowClientRect(window, c);
  IntRect r{c[0], c[1], c[2], c[3]};
  if (l && l->ruler) {
    r.x1 += l->rulerWidth;
    r.y1 += l->rulerHeight;
  }
  if (r.x2 <= r.x1) r.x2 = r.x1 + 1;
  if (r.y2 <= r.y1) r.y2 = r.y1 + 1;
  return r;
}

void SetLayoutViewCentre(FwObject window, LayoutRecord *l, DblPoint centre, double zoom, bool redraw,
                         bool recordPrevious) {
  if (!l) return;
  zoom = ClampLayoutZoomValue(zoom);
  centre.x = std::clamp(centre.x, l->extents.x1, l->extents.x2);
  centre.y = std::clamp(centre.y, l->extents.y1, l->extents.y2);
  const IntRect area = LayoutViewArea(window, l);
  double dx = 96, dy = 96;
  ScreenDpi(&dx, &dy);
  const double w = (area.x2 - area.x1) / dx / zoom, h = (area.y2 - area.y1) / dy / zoom;
  DblRect view{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2};
  KeepPageInView(l, &view);
  if (recordPrevious) l->previousView = l->view;
  l->view = view;
  l->zoom = zoom;
  ShowLayoutZoomText(window, l);
  if (redraw) RedrawLayout(window);
}

void SetLayoutViewRect(FwObject window, LayoutRecord *l, const DblRect &target, bool redraw,
                       bool recordPrevious) {
  if (!l) return;
  const IntRect area = LayoutViewArea(window, l);
  double dx = 96, dy = 96;
  ScreenDpi(&dx, &dy);
  const double tw = std::max(1e-9, target.x2 - target.x1), th = std::max(1e-9, target.y2 - target.y1);
  // The whole rectangle fits: the smaller of the two scales.
  const double zx = (area.x2 - area.x1) / dx / tw, zy = (area.y2 - area.y1) / dy / th;
  const DblPoint centre{(target.x1 + target.x2) / 2, (target.y1 + target.y2) / 2};
  SetLayoutViewCentre(window, l, centre, std::min(zx, zy), redraw, recordPrevious);
}

void ShowLayoutZoomText(FwObject window, const LayoutRecord *l) {
  if (!l || !window || window != GetFrontDocWindow()) return;
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.0f", l->zoom * 100);
  SetStatusPaneText(0, ExpandResText(kMsgLayoutZoomValue, {percent}).c_str());
}

void SetLayoutZoom(FwObject window, LayoutRecord *l, double zoom) {
  if (!l) return;
  const DblPoint centre{(l->view.x1 + l->view.x2) / 2, (l->view.y1 + l->view.y2) / 2};
  SetLayoutViewCentre(window, l, centre, zoom, true, true);
}

}  // namespace cv
