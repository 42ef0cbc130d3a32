// The box of a turned text object: the bounds of the turned rectangle from the rectangle,
// and the rectangle back from the bounds (text_box_rotation.h).
#include "objects/text_box_rotation.h"

#include <algorithm>
#include <cmath>

#include "coordsys/coordsys.h"

namespace cv {

namespace {

std::int32_t ClampToGrid(double v) { return static_cast<std::int32_t>(std::llround(std::clamp(v, -1e9, 1e9))); }

// The grid's axes in the units of its system as the map or page is seen: x to the right
// (east), y up the map or up the page (a layout's system counts its inches down the
// page). A grid may run an axis the other way and scale its axes apart.
struct SeenAxes {
  double kx = 1, ky = 1;  // units as seen per grid unit, signed
};

SeenAxes SeenAxesOf(const CoordSys *cs) {
  SeenAxes m;
  if (!cs) return m;
  const IntPoint g[3] = {{0, 0}, {1000000, 0}, {0, 1000000}};
  DblPoint d[3] = {};
  IntPointsToCoords(g, d, cs, 3);
  const double kx = (d[1].x - d[0].x) / 1e6, ky = (d[2].y - d[0].y) / 1e6;
  if (std::isfinite(kx) && kx != 0) m.kx = kx;
  if (std::isfinite(ky) && ky != 0) m.ky = ky;
  if (IsLayoutCoordSys(cs)) m.ky = -m.ky;
  return m;
}

DblRect ToSeen(const IntRect &r, const SeenAxes &m) {
  const double x1 = r.x1 * m.kx, x2 = r.x2 * m.kx, y1 = r.y1 * m.ky, y2 = r.y2 * m.ky;
  return DblRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

IntPoint ToGrid(const DblPoint &p, const SeenAxes &m) { return IntPoint{ClampToGrid(p.x / m.kx), ClampToGrid(p.y / m.ky)}; }

IntRect ToGridRect(const DblRect &r, const SeenAxes &m) {
  const IntPoint a = ToGrid(DblPoint{r.x1, r.y1}, m), b = ToGrid(DblPoint{r.x2, r.y2}, m);
  return IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The corners of a rectangle turned counter-clockwise by `degrees` about its first corner.
void TurnedCorners(const DblPoint &corner, double w, double h, double degrees, DblPoint out[4]) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) out[i] = DblPoint{corner.x + xs[i] * c - ys[i] * s, corner.y + xs[i] * s + ys[i] * c};
}

}  // namespace

void RotateTextBoundsAsSeen(IntRect *rect, int angle, const CoordSys *cs) {
  if (angle % 3600 == 0) return;
  const SeenAxes m = SeenAxesOf(cs);
  const DblRect r = ToSeen(*rect, m);
  DblPoint c[4];
  TurnedCorners(DblPoint{r.x1, r.y1}, r.x2 - r.x1, r.y2 - r.y1, angle / 10.0, c);
  DblRect b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const DblPoint &p : c)
    b.x1 = std::min(b.x1, p.x), b.y1 = std::min(b.y1, p.y), b.x2 = std::max(b.x2, p.x), b.y2 = std::max(b.y2, p.y);
  *rect = ToGridRect(b, m);
}

IntRect UnrotatedTextBoxAsSeen(const IntRect &bounds, std::int32_t height, int angle, const CoordSys *cs) {
  if (angle % 3600 == 0) return bounds;
  const SeenAxes m = SeenAxesOf(cs);
  DblPoint corner{};
  double w = 0;
  const double h = std::fabs(height * m.ky);
  UnrotatedTextFrame(ToSeen(bounds, m), h, angle / 10.0, &corner, &w);
  const IntRect e = ToGridRect(DblRect{corner.x, corner.y, corner.x + w, corner.y + h}, m);
  const std::int32_t gh = std::abs(height);
  // The bounds were rounded: the rectangle next to the estimate that turns into them
  // exactly reads back as the same object.
  for (int dw : {0, -1, 1})
    for (int dx : {0, -1, 1})
      for (int dy : {0, -1, 1}) {
        IntRect r{e.x1 + dx, e.y1 + dy, std::max(e.x1 + dx, e.x2 + dx + dw), e.y1 + dy + gh};
        if (m.ky < 0) r.y1 = e.y2 + dy - gh, r.y2 = e.y2 + dy;
        IntRect turned = r;
        RotateTextBoundsAsSeen(&turned, angle, cs);
        if (turned.x1 == bounds.x1 && turned.y1 == bounds.y1 && turned.x2 == bounds.x2 && turned.y2 == bounds.y2)
          return r;
      }
  return e;
}

void TextFrameCornersAsSeen(const IntRect &bounds, std::int32_t height, int angle, const CoordSys *cs,
                            IntPoint corners[4]) {
  const SeenAxes m = SeenAxesOf(cs);
  DblPoint corner{};
  double w = 0;
  const double h = std::fabs(height * m.ky);
  UnrotatedTextFrame(ToSeen(bounds, m), h, angle / 10.0, &corner, &w);
  DblPoint c[4];
  TurnedCorners(corner, w, h, angle / 10.0, c);
  for (int i = 0; i < 4; ++i) corners[i] = ToGrid(c[i], m);
}

std::int32_t TurnedTextHeightAsSeen(const IntRect &bounds, int angle, const CoordSys *cs, std::int32_t fallback) {
  if (angle % 3600 == 0) return fallback;
  const SeenAxes m = SeenAxesOf(cs);
  const DblRect b = ToSeen(bounds, m);
  const double a = angle * M_PI / 1800.0, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  const double det = c * c - s * s;
  if (std::fabs(det) < 0.05) return fallback;
  const double bw = b.x2 - b.x1, bh = b.y2 - b.y1;
  const double h = (bh * c - bw * s) / det, w = (bw * c - bh * s) / det;
  // Rounded bounds may put either a little below nothing.
  const double slack = 2 * (std::fabs(m.kx) + std::fabs(m.ky)) / std::fabs(det);
  if (!(h > 0) || w < -slack) return fallback;
  const double grid = h / std::fabs(m.ky);
  if (!(grid >= 1) || grid > 2e9) return fallback;
  return ClampToGrid(grid);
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
