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

// Keeps the page in the window: a larger page never leaves a gap at the right (or bottom)
// while there is more of it at the other side, and no page ever leaves one at the left
// (or top), so a page narrower (or lower) than the view hugs that edge and a centre asked
// near the page's left or top edge shows the edge at the window's. The view moved is its
// new left and top edges and the width and height the zoom gives, an edge put at the
// page's taking the page's value to the last digit: the same zoom over the same page makes the same view whatever centre it
// was asked around.
void KeepPageInView(const LayoutRecord *l, double w, double h, DblRect *view) {
  double x1 = view->x1, y1 = view->y1;
  if (l->extents.x2 < x1 + w && l->extents.x1 < x1) x1 = l->extents.x2 - w;
  if (x1 < l->extents.x1) x1 = l->extents.x1;
  if (l->extents.y2 < y1 + h && l->extents.y1 < y1) y1 = l->extents.y2 - h;
  if (y1 < l->extents.y1) y1 = l->extents.y1;
  if (x1 != view->x1) *view = DblRect{x1, view->y1, x1 + w, view->y2};
  if (y1 != view->y1) *view = DblRect{view->x1, y1, view->x2, y1 + h};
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
  // A zoom that its percent gives back: the percent written for it (zoom * 100) divided
  // by 100 is the same zoom again, so a workspace reopened keeps it to the last digit.
  zoom = ClampLayoutZoomValue(zoom) * 100 / 100;
  centre.x = std::clamp(centre.x, l->extents.x1, l->extents.x2);
  centre.y = std::clamp(centre.y, l->extents.y1, l->extents.y2);
  const IntRect area = LayoutViewArea(window, l);
  double dx = 96, dy = 96;
  ScreenDpi(&dx, &dy);
  const double w = (area.x2 - area.x1) / dx / zoom, h = (area.y2 - area.y1) / dy / zoom;
  DblRect view{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2};
  const DblRect asked = view;
  KeepPageInView(l, w, h, &view);
  if (recordPrevious) l->previousView = l->view;
  l->view = view;
  l->viewCentre = DblPoint{view.x1 == asked.x1 ? centre.x : view.x1 + w / 2, view.y1 == asked.y1 ? centre.y : view.y1 + h / 2};
  l->centredView = view;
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

DblPoint LayoutViewCentre(const LayoutRecord *l) {
  const DblRect &v = l->view, &c = l->centredView;
  if (v.x1 == c.x1 && v.y1 == c.y1 && v.x2 == c.x2 && v.y2 == c.y2) return l->viewCentre;
  return DblPoint{(v.x1 + v.x2) / 2, (v.y1 + v.y2) / 2};
}

void ShowLayoutZoomText(FwObject window, const LayoutRecord *l) {
  if (!l || !window || window != GetFrontDocWindow()) return;
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.0f", l->zoom * 100);
  SetStatusPaneText(0, ExpandResText(kMsgLayoutZoomValue, {percent}).c_str());
}

void SetLayoutZoom(FwObject window, LayoutRecord *l, double zoom) {
  if (!l) return;
  SetLayoutViewCentre(window, l, LayoutViewCentre(l), zoom, true, true);
}

}  // namespace cv
