// The Shift and Ctrl constraints of the drawing tools, in client pixels (the map's
// internal coordinates). A drag of a shape with Shift makes it square on the screen (a
// line, polyline or region segment horizontal, vertical or at 45 degrees, whichever is
// nearest); a click of the digitizing tools with Shift keeps the new segment horizontal,
// vertical or diagonal from the last point, and with Ctrl does so relative to the
// direction of the previous segment.
#include <cmath>

#include "render/fonts.h"
#include "windows/map/map_tools.h"
#include "objects/object_record.h"

namespace cv {

namespace {

double Sign(double v) { return v < 0 ? -1.0 : 1.0; }   // a zero counts as positive

long RoundAway(double v) { return std::lround(v); }

bool IsSegmentType(int type) { return type == kObjLine || type == kObjPolyline || type == kObjRegion; }

}  // namespace

IntPoint ConstrainDragPoint(int type, IntPoint a, IntPoint p) {
  const double px = ScreenResolutionX() > 0 ? ScreenResolutionX() : 96;
  const double py = ScreenResolutionY() > 0 ? ScreenResolutionY() : 96;
  const double k = py / px;
  const double dx = p.x - a.x;
  const double dyh = static_cast<double>(RoundAway((p.y - a.y) / k));
  double cx = 0, cy = 0;
  if (std::fabs(dyh) < std::fabs(dx)) {
    cx = dx;
    cy = Sign(dyh) * std::fabs(static_cast<double>(RoundAway(dx * k)));
  } else {
    cx = Sign(dx) * std::fabs(dyh);
    cy = p.y - a.y;
  }
  if (!IsSegmentType(type)) return IntPoint{a.x + static_cast<int>(cx), a.y + static_cast<int>(cy)};
  const double w = std::fabs(static_cast<double>(p.x - a.x)) / px, h = std::fabs(static_cast<double>(p.y - a.y)) / py;
  if (w == 0) return IntPoint{a.x, p.y};
  const double r = h / w;
  if (r < 0.5) return IntPoint{p.x, a.y};
  if (r <= 2.0) return IntPoint{a.x + static_cast<int>(cx), a.y + static_cast<int>(cy)};
  return IntPoint{a.x, p.y};
}

DblPoint ConstrainDrawPoint(int type, int shift, int follow, DblPoint p0, DblPoint p1, DblPoint c) {
  if (!IsSegmentType(type) || (type == kObjLine && !shift)) return c;
  if (!shift && !follow) return c;
  double theta = 0;
  if (follow) {
    const double ddx = p1.x - p0.x, ddy = p1.y - p0.y;
    if (ddy == 0 && ddx < 0) theta = M_PI;
    else if (ddy == 0 && ddx > 0) theta = 0;
    else if (ddx == 0 && ddy > 0) theta = M_PI / 2;
    else if (ddx == 0) theta = 3 * M_PI / 2;
    else theta = std::atan2(ddy, ddx);
  }
  auto rotate = [&](DblPoint q, double t) {
    const double x = q.x - p1.x, y = q.y - p1.y, cs = std::cos(t), sn = std::sin(t);
    return DblPoint{p1.x + x * cs - y * sn, p1.y + x * sn + y * cs};
  };
  if (follow) c = rotate(c, -theta);
  const double dx = c.x - p1.x, dy = c.y - p1.y;
  DblPoint diagonal{};
  if (std::fabs(dx) > std::fabs(dy)) diagonal = DblPoint{dx, Sign(dy) * std::fabs(dx)};
  else diagonal = DblPoint{Sign(dx) * std::fabs(dy), dy};
  if (dx == 0) {
    c.x = p1.x;
  } else {
    const double r = std::fabs(dy) / std::fabs(dx);
    if (r < 0.5) c.y = p1.y;
    else if (r <= 2.0) c = DblPoint{p1.x + diagonal.x, p1.y + diagonal.y};
    else c.x = p1.x;
  }
  if (follow) c = rotate(c, theta);
  return c;
}

}  // namespace cv
