// The box of a turned text object: the bounds of the turned rectangle from the rectangle,
// and the rectangle back from the bounds (text_box_rotation.h).
#include "objects/text_box_rotation.h"

#include <algorithm>
#include <cmath>

#include "coordsys/coordsys.h"

namespace cv {

namespace {

std::int32_t ClampToGrid(double v) { return static_cast<std::int32_t>(std::llround(std::clamp(v, -1e9, 1e9))); }

// Which grid axes run against the axes as seen: x to the right (east), y up the map or up
// the page (a layout's system counts its inches down the page).
struct GridMirror {
  bool x = false, y = false;
};

GridMirror GridMirrorOf(const CoordSys *cs) {
  GridMirror m;
  if (!cs) return m;
  const IntPoint g[3] = {{0, 0}, {1000, 0}, {0, 1000}};
  DblPoint d[3] = {};
  IntPointsToCoords(g, d, cs, 3);
  m.x = d[1].x < d[0].x;
  m.y = d[2].y < d[0].y;
  if (IsLayoutCoordSys(cs)) m.y = !m.y;
  return m;
}

// The rectangle mirrored by the axes that run the other way; its own inverse.
IntRect Mirrored(const IntRect &r, const GridMirror &m) {
  IntRect o = r;
  if (m.x) o.x1 = -r.x2, o.x2 = -r.x1;
  if (m.y) o.y1 = -r.y2, o.y2 = -r.y1;
  return o;
}

}  // namespace

void RotateTextBoundsAsSeen(IntRect *rect, int angle, const CoordSys *cs) {
  if (angle % 3600 == 0) return;
  const GridMirror m = GridMirrorOf(cs);
  IntRect seen = Mirrored(*rect, m);
  RotateTextBounds(&seen, angle);
  *rect = Mirrored(seen, m);
}

IntRect UnrotatedTextBoxAsSeen(const IntRect &bounds, std::int32_t height, int angle, const CoordSys *cs) {
  if (angle % 3600 == 0) return bounds;
  const GridMirror m = GridMirrorOf(cs);
  return Mirrored(UnrotatedTextBox(Mirrored(bounds, m), height, angle), m);
}

void TextFrameCornersAsSeen(const IntRect &bounds, std::int32_t height, int angle, const CoordSys *cs,
                            IntPoint corners[4]) {
  const GridMirror m = GridMirrorOf(cs);
  const IntRect box = UnrotatedTextBox(Mirrored(bounds, m), height, angle);
  const double a = angle * M_PI / 1800.0, c = std::cos(a), sn = std::sin(a);
  const double w = double(box.x2) - box.x1, h = double(box.y2) - box.y1;
  const double xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    const std::int32_t x = ClampToGrid(box.x1 + xs[i] * c - ys[i] * sn);
    const std::int32_t y = ClampToGrid(box.y1 + xs[i] * sn + ys[i] * c);
    corners[i] = IntPoint{m.x ? -x : x, m.y ? -y : y};
  }
}

void RotateTextBounds(IntRect *rect, int angle) {
  if (angle % 3600 == 0) return;
  const double a = angle * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
  const double ox = rect->x1, oy = rect->y1;
  const double xs[4] = {0, static_cast<double>(rect->x2) - ox, static_cast<double>(rect->x2) - ox, 0};
  const double ys[4] = {0, 0, static_cast<double>(rect->y2) - oy, static_cast<double>(rect->y2) - oy};
  double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
  for (int i = 0; i < 4; ++i) {
    const double x = ox + xs[i] * c - ys[i] * s, y = oy + xs[i] * s + ys[i] * c;
    lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
  }
  *rect = IntRect{ClampToGrid(lx), ClampToGrid(ly), ClampToGrid(hx), ClampToGrid(hy)};
}

IntRect UnrotatedTextBox(const IntRect &bounds, std::int32_t height, int angle) {
  if (angle % 3600 == 0) return bounds;
  const double a = angle * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
  const double h = std::fabs(static_cast<double>(height));
  const double bw = static_cast<double>(bounds.x2) - bounds.x1, bh = static_cast<double>(bounds.y2) - bounds.y1;
  // The bounds are w|cos| + h|sin| wide and w|sin| + h|cos| high.
  double w = std::fabs(c) >= std::fabs(s) ? (bw - h * std::fabs(s)) / std::fabs(c) : (bh - h * std::fabs(c)) / std::fabs(s);
  if (!(w > 0)) w = 0;
  const double xs[4] = {0, w * c, w * c - h * s, -h * s};
  const double ys[4] = {0, w * s, w * s + h * c, h * c};
  const double x1 = bounds.x1 - *std::min_element(xs, xs + 4);
  const double y1 = bounds.y1 - *std::min_element(ys, ys + 4);
  const std::int32_t ex = ClampToGrid(x1), ey = ClampToGrid(y1), ew = ClampToGrid(w), eh = ClampToGrid(h);
  // The bounds were rounded: the rectangle next to the estimate that turns into them
  // exactly reads back as the same object.
  for (int dw : {0, -1, 1})
    for (int dx : {0, -1, 1})
      for (int dy : {0, -1, 1}) {
        IntRect r{ex + dx, ey + dy, ex + dx + std::max(0, ew + dw), ey + dy + eh};
        IntRect turned = r;
        RotateTextBounds(&turned, angle);
        if (turned.x1 == bounds.x1 && turned.y1 == bounds.y1 && turned.x2 == bounds.x2 && turned.y2 == bounds.y2)
          return r;
      }
  return IntRect{ex, ey, ex + ew, ey + eh};
}

void UnrotatedTextFrame(const DblRect &bounds, double height, double degrees, DblPoint *corner, double *width) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double h = std::fabs(height);
  const double bw = std::fabs(bounds.x2 - bounds.x1), bh = std::fabs(bounds.y2 - bounds.y1);
  double w = std::fabs(c) >= std::fabs(s) ? (bw - h * std::fabs(s)) / std::fabs(c) : (bh - h * std::fabs(c)) / std::fabs(s);
  if (!(w > 0)) w = 0;
  const double xs[4] = {0, w * c, w * c - h * s, -h * s};
  const double ys[4] = {0, w * s, w * s + h * c, h * c};
  corner->x = std::min(bounds.x1, bounds.x2) - *std::min_element(xs, xs + 4);
  corner->y = std::min(bounds.y1, bounds.y2) - *std::min_element(ys, ys + 4);
  *width = w;
}

}  // namespace cv
