// One DXF entity becomes one object of the target table: which entities are taken, the
// object type of each, its geometry (arcs and circles kept as such when the mapping
// allows, else drawn as polylines within the drawing's arc tolerance), and its pen,
// brush, symbol and font from the entity's colour and line type.
#include "interchange/dxf/dxf_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "objects/object_record.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv::dxf {

namespace {

constexpr double kDegree = M_PI / 180;
constexpr double kAxisLimit = 0.9999999999;

// A tenth-of-degree angle as an arc keeps it: rounded half up, a 16-bit remainder of 3600.
int Tenths(double degrees) {
  const double t = std::trunc(degrees * 10 + 0.5);
  if (!std::isfinite(t) || std::fabs(t) > 1e9) return 0;
  return static_cast<std::int16_t>(static_cast<long long>(t)) % 3600;
}

struct Axes {
  Point3 n{0, 0, 1}, ax{1, 0, 0}, ay{0, 1, 0};
};

// The arbitrary axis algorithm of the DXF standard for an extrusion direction.
Axes ArbitraryAxes(const Point3 &extrusion) {
  Axes a;
  a.n = extrusion;
  if (std::fabs(a.n[0]) + std::fabs(a.n[1]) + std::fabs(a.n[2]) < 1e-10) a.n = {0, 0, 1};
  if (std::fabs(a.n[0]) < 1.0 / 64 && std::fabs(a.n[1]) < 1.0 / 64)
    a.ax = {a.n[2], 0, -a.n[0]};
  else
    a.ax = {-a.n[1], a.n[0], 0};
  const double len = std::sqrt(a.ax[0] * a.ax[0] + a.ax[1] * a.ax[1] + a.ax[2] * a.ax[2]);
  if (len > 0)
    for (double &v : a.ax) v /= len;
  a.ay = {a.n[1] * a.ax[2] - a.n[2] * a.ax[1], a.n[2] * a.ax[0] - a.n[0] * a.ax[2],
          a.n[0] * a.ax[1] - a.n[1] * a.ax[0]};
  return a;
}

// Object coordinates to world x, y through the axes.
void ToWorld(const Axes &a, double x, double y, double z, double *wx, double *wy) {
  *wx = x * a.ax[0] + y * a.ay[0] + z * a.n[0];
  *wy = x * a.ax[1] + y * a.ay[1] + z * a.n[1];
}

bool AddNodes(Reader *r, ObjectRecord *o, std::int32_t section, const std::vector<IntPoint> &pts) {
  if (pts.empty()) return true;
  if (!CanAddObjectNodes(o, static_cast<std::int32_t>(pts.size()), section >= o->u.poly.sectionCount ? 1 : 0) ||
      !InsertObjectNodes(o, section, 0, pts.data(), static_cast<std::int32_t>(pts.size()), nullptr, nullptr)) {
    r->code = kWarnTooManyNodes;
    r->codeLine = r->groups.Line();
    return false;
  }
  return true;
}

bool MakePolyline(Reader *r, ObjectRecord *o, int type, const std::vector<IntPoint> &pts) {
  InitObjectStorage(o, type, 0);
  if (!AddNodes(r, o, 0, pts)) return false;
  NormalizeObject(o, 1);
  return true;
}

bool ArcToPolyline(Reader *r, ObjectRecord *o, const Point3 &c, const Axes &axes, double radius,
                   double start, double end, bool useAxes) {
  r->code = 0;
  const double s = start * kDegree;
  double sweep = end * kDegree - s;
  if (sweep < 0) sweep += 2 * M_PI;
  const double tol = std::max(ArcTolerance(r), 1e-12);
  long n = std::lround(std::sqrt(std::fabs(radius) * 0.125 / tol) * std::fabs(sweep));
  if (n < 2) n = 1;
  if (n > 100000) n = 100000;
  std::vector<IntPoint> pts(static_cast<std::size_t>(n + 1));
  for (long i = 0; i <= n; ++i) {
    const double a = s + static_cast<double>(i) * sweep / static_cast<double>(n);
    double x = c[0] + radius * std::cos(a), y = c[1] + radius * std::sin(a);
    if (useAxes) ToWorld(axes, x, y, c[2], &x, &y);
    if (!TransformPoint(r, x, y, &pts[static_cast<std::size_t>(i)])) return false;
  }
  return MakePolyline(r, o, kObjPolyline, pts);
}

bool Map(Reader *r, double x, double y, IntPoint *p) { return TransformPoint(r, x, y, p); }

// The insert levels set aside while an entity already laid out in the drawing's world
// coordinates is mapped, and put back when the conversion is done.
class LevelsAside {
 public:
  explicit LevelsAside(Reader *r) : r_(r), kept_(std::move(r->levels)) { r_->levels.clear(); }
  ~LevelsAside() { r_->levels = std::move(kept_); }
  LevelsAside(const LevelsAside &) = delete;
  LevelsAside &operator=(const LevelsAside &) = delete;

 private:
  Reader *r_;
  std::vector<InsertLevel> kept_;
};

// Whether the levels turn, scale alike in both directions and perhaps mirror (a circle
// stays a circle); the scale comes back.
bool LevelsKeepCircles(const LevelsLinear &m, double *scale) {
  const double size = std::fabs(m.xx) + std::fabs(m.xy) + std::fabs(m.yx) + std::fabs(m.yy);
  const double tol = 1e-12 * size;
  const bool turn = std::fabs(m.xx - m.yy) <= tol && std::fabs(m.xy + m.yx) <= tol;
  const bool mirror = std::fabs(m.xx + m.yy) <= tol && std::fabs(m.xy - m.yx) <= tol;
  *scale = std::sqrt(std::fabs(m.Determinant()));
  return (turn || mirror) && *scale > 0;
}

// The direction, in degrees, an angle of the block takes in the drawing.
double LevelsAngle(const LevelsLinear &m, double degrees) {
  const double a = degrees * kDegree, x = std::cos(a), y = std::sin(a);
  return std::atan2(m.yx * x + m.yy * y, m.xx * x + m.xy * y) / kDegree;
}

bool MappedList(Reader *r, const std::vector<Vertex> &vs, std::vector<IntPoint> *out) {
  out->resize(vs.size());
  for (std::size_t k = 0; k < vs.size(); ++k)
    if (!Map(r, vs[k].x, vs[k].y, &(*out)[k])) return false;
  return true;
}

bool ArcObject(Reader *r, ObjectRecord *o, const IntPoint &c1, const IntPoint &c2, int start, int end) {
  SetObjectType(o, kObjArc);
  bool flipX = c1.x > c2.x, flipY = c1.y > c2.y;
  std::int16_t s = static_cast<std::int16_t>(start), e = static_cast<std::int16_t>(end);
  MirrorArcAngles(&s, &e, flipX, flipY);
  o->u.arc.startAngle = s;
  o->u.arc.endAngle = e;
  IntRectFromPoints(&o->u.arc.ellipseRect, &c1, &c2);
  ComputeArcBounds(o);
  (void)r;
  return true;
}

bool ConvertLine(Reader *r, const Entity &e, ObjectRecord *o) {
  IntPoint a{}, b{};
  if (!Map(r, e.p[0][0], e.p[0][1], &a) || !Map(r, e.p[1][0], e.p[1][1], &b)) return false;
  SetObjectType(o, kObjLine);
  o->u.line = {a.x, a.y, b.x, b.y};
  IntRectFromPoints(&o->mbr, &a, &b);
  return true;
}

bool ConvertPoint(Reader *r, const Entity &e, ObjectRecord *o) {
  IntPoint p{};
  if (!Map(r, e.p[0][0], e.p[0][1], &p)) return false;
  SymbolStyle symbol = GetCurrentStyles()->symbol;
  symbol.kind = 0;
  symbol.color = EntityColour(r, e);
  symbol.pointSize = 9;
  symbol.code = 32;
  const int q = r->pdmode / 32, m = r->pdmode % 32;
  if (q == 0 && m == 0) symbol.code = 34, symbol.pointSize = 2;
  else if (q == 0 && m == 2) symbol.code = 49;
  else if (q == 0 && m == 3) symbol.code = 50;
  else if (q == 1) symbol.code = 40;
  else if (q == 2) symbol.code = 38;
  SetObjectType(o, kObjPoint);
  return SetPointObject(o, &p, &symbol) != 0;
}

bool ConvertCircle(Reader *r, Entity *e, ObjectRecord *o) {
  Point3 c = e->p[0];
  e->elevation = c[2];
  if (e->extrusion[2] <= -kAxisLimit) {
    c[0] = -c[0];
    e->elevation = -c[2];
  } else if (e->extrusion[2] < kAxisLimit) {
    return ArcToPolyline(r, o, c, ArbitraryAxes(e->extrusion), e->radius, 0, 360, true);
  }
  double rx = e->radius, ry = e->radius;
  if (!r->levels.empty()) {
    // Inside inserts the circle is the ellipse the levels make of it: an ellipse object
    // when its axes follow the table's, else drawn as a polyline.
    const LevelsLinear m = InsertLevelsLinear(r);
    const double size = std::fabs(m.xx) + std::fabs(m.xy) + std::fabs(m.yx) + std::fabs(m.yy);
    if (std::fabs(m.xx * m.yx + m.xy * m.yy) > 1e-12 * size * size)
      return ArcToPolyline(r, o, c, Axes{}, e->radius, 0, 360, false);
    rx = e->radius * std::hypot(m.xx, m.xy);
    ry = e->radius * std::hypot(m.yx, m.yy);
    InsertLevelsPoint(r, &c[0], &c[1]);
  }
  LevelsAside aside(r);
  IntPoint a{}, b{};
  if (!Map(r, c[0] - rx, c[1] - ry, &a) || !Map(r, c[0] + rx, c[1] + ry, &b)) return false;
  SetObjectType(o, kObjEllipse);
  IntRectFromPoints(&o->mbr, &a, &b);
  return true;
}

bool ConvertArc(Reader *r, Entity *e, ObjectRecord *o) {
  double radius = e->radius, a1 = e->angle1, a2 = e->angle2;
  if (radius < 0) radius = -radius, a1 += 180, a2 += 180;
  Point3 c = e->p[0];
  bool tilted = false;
  e->elevation = c[2];
  if (e->extrusion[2] <= -kAxisLimit) {
    c[0] = -c[0];
    const double s = 180 - a2, t = 180 - a1;
    a1 = s;
    a2 = t;
    e->elevation = -c[2];
  } else {
    tilted = e->extrusion[2] < kAxisLimit;
  }
  const Axes axes = ArbitraryAxes(e->extrusion);
  if (!tilted && !r->levels.empty()) {
    // Inside inserts that turn, mirror or scale alike the arc stays an arc: its centre,
    // radius and angles as the levels place them (a mirror runs it the other way round).
    // Any other scaling draws it as a polyline through the levels.
    const LevelsLinear m = InsertLevelsLinear(r);
    double scale = 1;
    if (!LevelsKeepCircles(m, &scale)) return ArcToPolyline(r, o, c, axes, radius, a1, a2, false);
    InsertLevelsPoint(r, &c[0], &c[1]);
    radius *= scale;
    const double s = LevelsAngle(m, a1), t = LevelsAngle(m, a2);
    a1 = m.Determinant() < 0 ? t : s;
    a2 = m.Determinant() < 0 ? s : t;
    if (a1 < 0) a1 += 360;
    if (a2 < 0) a2 += 360;
  }
  if (tilted) return ArcToPolyline(r, o, c, axes, radius, a1, a2, true);
  LevelsAside aside(r);
  {
    IntPoint c1{}, c2{};
    const int saved = r->code;
    if (Map(r, c[0] - radius, c[1] - radius, &c1) && Map(r, c[0] + radius, c[1] + radius, &c2)) {
      const int ts = Tenths(a1), te = Tenths(a2);
      if ((std::fabs(ts / 10.0 - a1) + std::fabs(te / 10.0 - a2)) * radius <= ArcTolerance(r))
        return ArcObject(r, o, c1, c2, ts, te);
    }
    r->code = saved;
  }
  return ArcToPolyline(r, o, c, axes, radius, a1, a2, tilted);
}

bool ConvertEllipse(Reader *r, Entity *e, ObjectRecord *o) {
  const Point3 &O = e->p[0], &A = e->p[1];
  const double major = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
  const double m = major * e->ratio;
  double X = A[0], Y = A[1];
  if (std::fabs(e->extrusion[2]) > kAxisLimit && r->levels.empty() &&
      (std::fabs(A[0]) <= 1e-10 || std::fabs(A[1]) <= 1e-10)) {
    double cx = O[0], s = e->angle1 / kDegree, t = e->angle2 / kDegree;
    e->elevation = O[2];
    if (e->extrusion[2] <= -kAxisLimit) {
      cx = -O[0];
      s = 180 - e->angle2 / kDegree;
      t = 180 - e->angle1 / kDegree;
      e->elevation = -O[2];
    }
    const double hx = std::fabs(A[1]) <= 1e-10 ? A[0] : m, hy = std::fabs(A[1]) <= 1e-10 ? m : A[1];
    X = hx;
    Y = hy;
    IntPoint c1{}, c2{};
    const int saved = r->code;
    if (Map(r, cx + hx, O[1] + hy, &c1) && Map(r, cx - hx, O[1] - hy, &c2)) {
      const int ts = Tenths(s), te = Tenths(t);
      if ((std::fabs(ts / 10.0 - s) + std::fabs(te / 10.0 - t)) * (std::fabs(hx) + std::fabs(hy)) < ArcTolerance(r)) {
        // The corners in drawing order decide the flips.
        IntPoint lo = c1, hi = c2;
        if (hx > 0) std::swap(lo.x, hi.x);
        if (hy > 0) std::swap(lo.y, hi.y);
        return ArcObject(r, o, lo, hi, ts, te);
      }
    }
    r->code = saved;
  }
  r->code = 0;
  double sweep = e->angle2 - e->angle1;
  if (sweep < 0) sweep += 2 * M_PI;
  if (sweep == 0) sweep = 2 * M_PI;
  const double tol = std::max(ArcTolerance(r), 1e-12);
  long n = std::lround(std::sqrt((std::fabs(X) + std::fabs(Y)) * 0.125 / tol) * std::fabs(sweep));
  if (n < 1) n = 1;
  if (n > 100000) n = 100000;
  const Axes axes = ArbitraryAxes(e->extrusion);
  double ox = 0, oy = 0, ex = 0, ey = 0;
  ToWorld(axes, O[0], O[1], O[2], &ox, &oy);
  ToWorld(axes, O[0] + A[0], O[1] + A[1], O[2] + A[2], &ex, &ey);
  // Major axis U in the plane; the minor V = N x U scaled to the minor length.
  const double ux = ex - ox, uy = ey - oy;
  double vx = axes.n[1] * 0 - axes.n[2] * uy, vy = axes.n[2] * ux - axes.n[0] * 0;
  const double vl = std::sqrt(vx * vx + vy * vy);
  if (vl > 0) vx = vx / vl * m, vy = vy / vl * m;
  std::vector<IntPoint> pts(static_cast<std::size_t>(n + 1));
  for (long i = 0; i <= n; ++i) {
    const double a = e->angle1 + static_cast<double>(i) * sweep / static_cast<double>(n);
    if (!Map(r, ox + std::cos(a) * ux + std::sin(a) * vx, oy + std::cos(a) * uy + std::sin(a) * vy,
             &pts[static_cast<std::size_t>(i)]))
      return false;
  }
  return MakePolyline(r, o, kObjPolyline, pts);
}

bool ConvertTrace(Reader *r, Entity *e, ObjectRecord *o) {
  IntPoint a{}, b{};
  if (!Map(r, (e->p[0][0] + e->p[1][0]) / 2, (e->p[0][1] + e->p[1][1]) / 2, &a) ||
      !Map(r, (e->p[2][0] + e->p[3][0]) / 2, (e->p[2][1] + e->p[3][1]) / 2, &b))
    return false;
  SetObjectType(o, kObjLine);
  o->u.line = {a.x, a.y, b.x, b.y};
  IntRectFromPoints(&o->mbr, &a, &b);
  // The width in the drawing's units: inside an insert, as the insert scales and turns it.
  double x0 = e->p[0][0], y0 = e->p[0][1], x1 = e->p[1][0], y1 = e->p[1][1];
  InsertLevelsPoint(r, &x0, &y0);
  InsertLevelsPoint(r, &x1, &y1);
  const double w = std::hypot(x1 - x0, y1 - y0);
  o->pen.lineWidth = w > 1 ? 3 : w > 0.5 ? 2 : 1;
  e->elevation = (e->p[0][2] + e->p[1][2] + e->p[2][2] + e->p[3][2]) / 4;
  return true;
}

bool ConvertFace(Reader *r, Entity *e, ObjectRecord *o, bool solid) {
  const bool triangle = e->p[3][0] == e->p[2][0] && e->p[3][1] == e->p[2][1];
  std::vector<int> order = solid ? std::vector<int>{0, 1, 3, 2} : std::vector<int>{0, 1, 2, 3};
  if (triangle) order = {0, 1, 2};
  std::vector<IntPoint> pts(order.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    if (!Map(r, e->p[order[k]][0], e->p[order[k]][1], &pts[k])) return false;
  e->elevation = triangle ? (e->p[0][2] + e->p[1][2] + e->p[2][2]) / 3
                          : (e->p[0][2] + e->p[1][2] + e->p[2][2] + e->p[3][2]) / 4;
  if (solid) {
    o->pen = PenStyle{0, 1, 0, 0};
    o->brush = BrushStyle{2, EntityColour(r, *e), 0xFFFFFF, 0};
  }
  return MakePolyline(r, o, kObjRegion, pts);
}

bool ConvertPolyline(Reader *r, const Entity &e, ObjectRecord *o) {
  std::vector<Vertex> used;
  bool smooth = false;
  for (const Vertex &v : e.vertices) {
    if ((e.flags & 4) && e.curveType == 5) {
      if (v.flags != 16) continue;
      smooth = true;
    } else if ((e.flags & 4) && e.curveType == 6 && v.flags == 16) {
      continue;
    }
    used.push_back(v);
  }
  std::vector<IntPoint> pts;
  if (!MappedList(r, used, &pts)) return false;
  if (!MakePolyline(r, o, (e.flags & 1) ? kObjRegion : kObjPolyline, pts)) return false;
  if (smooth && o->type == kObjPolyline) o->u.poly.polyFlags |= 1;
  return true;
}

// The boundary paths of a hatch: one ring each of a region.
bool ConvertHatch(Reader *r, const Entity &e, ObjectRecord *o) {
  InitObjectStorage(o, kObjRegion, 0);
  std::int32_t section = 0;
  for (const std::vector<Vertex> &ring : e.rings) {
    std::vector<IntPoint> pts;
    if (!MappedList(r, ring, &pts)) return false;
    if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    if (pts.size() < 3) continue;
    if (!AddNodes(r, o, section++, pts)) return false;
  }
  if (section == 0) return false;
  o->brush = BrushStyle{2, o->pen.color, 0xFFFFFF, 0};
  NormalizeObject(o, 1);
  return true;
}

bool ConvertRectangle(Reader *r, Entity *e, ObjectRecord *o) {
  IntPoint a{}, b{};
  if (e->vertices.size() < 4 || !Map(r, e->vertices[0].x, e->vertices[0].y, &a) ||
      !Map(r, e->vertices[2].x, e->vertices[2].y, &b))
    return false;
  SetObjectType(o, kObjRect);
  IntRectFromPoints(&o->mbr, &a, &b);
  e->elevation = 0;
  for (int k = 0; k < 4; ++k) e->elevation += e->vertices[static_cast<std::size_t>(k)].z / 4;
  return true;
}

bool ConvertSpline(Reader *r, const Entity &e, ObjectRecord *o) {
  r->code = 0;
  // A spline given by its fit points alone (no control points, as drawings written by
  // fit-point editors are) is the line through them. A rational spline is taken by its fit
  // points too, but one written with its control points alone (a NURBS as CAD programs
  // write it) keeps those rather than lose its shape.
  const bool fitPoints = !e.fit.empty() ? e.degree == 0 || e.rational || e.control.empty()
                                        : e.control.empty();
  const std::vector<Point3> &src = fitPoints ? e.fit : e.control;
  std::vector<IntPoint> pts(src.size());
  for (std::size_t k = 0; k < src.size(); ++k)
    if (!Map(r, src[k][0], src[k][1], &pts[k])) return false;
  if (!MakePolyline(r, o, kObjPolyline, pts)) return false;
  if (!fitPoints) o->u.poly.polyFlags |= 1;
  return true;
}

// The far end of a ray from the base along the direction, clipped near the extents.
void ClipRay(Reader *r, const Point3 &b, const Point3 &d, double *x, double *y) {
  double t = 1;
  const double *ext = r->extents;
  if (r->extentsRead && b[0] >= ext[0] && b[0] <= ext[2] && b[1] >= ext[1] && b[1] <= ext[3]) {
    double best = -1;
    bool have = false;
    auto take = [&](double c) {
      if (!have || c < best) best = c;
      have = true;
    };
    if (d[0] > 1e-8) take((ext[2] - b[0]) / d[0]);
    else if (d[0] <= -1e-8) take((ext[0] - b[0]) / d[0]);
    if (d[1] > 1e-8) take((ext[3] - b[1]) / d[1]);
    else if (d[1] <= -1e-8) take((ext[1] - b[1]) / d[1]);
    t = have && best > 0 ? best : 1;
  }
  *x = b[0] + 2 * t * d[0];
  *y = b[1] + 2 * t * d[1];
}

bool ConvertRay(Reader *r, Entity *e, ObjectRecord *o, bool both) {
  double x2 = 0, y2 = 0, x1 = e->p[0][0], y1 = e->p[0][1];
  ClipRay(r, e->p[0], e->p[1], &x2, &y2);
  if (both) {
    const Point3 back{-e->p[1][0], -e->p[1][1], -e->p[1][2]};
    ClipRay(r, e->p[0], back, &x1, &y1);
  }
  IntPoint a{}, b{};
  if (!Map(r, x1, y1, &a) || !Map(r, x2, y2, &b)) return false;
  SetObjectType(o, kObjLine);
  o->u.line = {a.x, a.y, b.x, b.y};
  IntRectFromPoints(&o->mbr, &a, &b);
  e->elevation = e->p[0][2];
  return true;
}

// The width of a text line relative to its line height: an average glyph is about half
// as wide as the font's line is high.
double TextWidthRatio(const std::string &text) { return 0.5 * static_cast<double>(text.size()); }

// A one-line text laid out in drawing units: the box runs from the descender line (a
// third of the cap height below the baseline) to the cap line, so it is 4/3 of the cap
// height high, and its width follows TextWidthRatio. The anchor sits at the fraction fx
// of the width along the baseline direction and `up` above the box's bottom edge; the
// box turns counter-clockwise by `degrees` about the anchor, as DXF turns a text.
struct TextLayout {
  double ax = 0, ay = 0;  // the anchor
  double fx = 0, up = 0;
  double width = 0, height = 0;
  double degrees = 0;
};

// A layout inside inserts laid out again in the drawing's world coordinates: the anchor
// through the levels, the baseline turned and stretched as they turn and stretch it, the
// height the box's extent square to the baseline. A text the levels mirror still reads
// forwards: its box is read along the baseline the other way round, or with its top and
// bottom changed over, whichever stands nearer upright.
void WorldLayout(const Reader *r, TextLayout *t) {
  if (r->levels.empty()) return;
  const LevelsLinear m = InsertLevelsLinear(r);
  const double a = t->degrees * kDegree, ux = std::cos(a), uy = std::sin(a);
  double bx = m.xx * ux + m.xy * uy, by = m.yx * ux + m.yy * uy;
  const double along = std::hypot(bx, by), det = m.Determinant();
  InsertLevelsPoint(r, &t->ax, &t->ay);
  if (!(along > 0) || det == 0 || !std::isfinite(det)) return;  // a flattened text keeps its size
  const double across = std::fabs(det) / along;
  t->width *= along;
  t->height *= across;
  t->up *= across;
  if (det < 0) {
    const double keep = std::atan2(by, bx), cosine = std::cos(keep);
    const bool reverse = cosine < -1e-9 || (std::fabs(cosine) <= 1e-9 && std::sin(keep) < 0);
    if (reverse) {
      bx = -bx, by = -by;
      t->fx = 1 - t->fx;
    } else {
      t->up = t->height - t->up;
    }
  }
  t->degrees = std::atan2(by, bx) / kDegree;
}

// The text object of a layout: its turned box's bounds (the text's box and the object's
// bounds), the height of its unturned box and its angle, all through the drawing-to-table
// mapping. Mirrored imports lay the box out the other way so that, mapped, it still reads
// from left to right.
bool TextObject(Reader *r, const Entity &e, ObjectRecord *o, TextLayout t) {
  WorldLayout(r, &t);
  LevelsAside aside(r);
  InitObjectStorage(o, kObjText, 0);
  std::string text = e.text.substr(0, 32000);
  if (!SetObjectAttr(o, kAttrTextString, text.c_str())) return false;
  FontStyle font = GetCurrentStyles()->font;
  font.foreColor = o->pen.color;
  if (e.underline) font.style |= 4;
  if (e.oblique != 0) font.style |= 2;
  o->u.text.font = font;
  const long tenths = std::lround(t.degrees * 10) % 3600;
  const double a = static_cast<double>(tenths) / 10 * kDegree, ca = std::cos(a), sa = std::sin(a);
  const double w = r->options->autoFlip ? -t.width : t.width, h = t.height;
  // Bottom left, bottom right, top right, top left.
  const double llx = t.ax - t.fx * w * ca + t.up * sa, lly = t.ay - t.fx * w * sa - t.up * ca;
  const double xs[4] = {llx, llx + w * ca, llx + w * ca - h * sa, llx - h * sa};
  const double ys[4] = {lly, lly + w * sa, lly + w * sa + h * ca, lly + h * ca};
  IntPoint c[4];
  for (int k = 0; k < 4; ++k)
    if (!Map(r, xs[k], ys[k], &c[k])) return false;
  IntPoint top{};
  if (!Map(r, llx, lly + h, &top)) return false;
  IntRect bounds{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const IntPoint &p : c) {
    bounds.x1 = std::min(bounds.x1, p.x), bounds.y1 = std::min(bounds.y1, p.y);
    bounds.x2 = std::max(bounds.x2, p.x), bounds.y2 = std::max(bounds.y2, p.y);
  }
  o->u.text.textHeight = static_cast<std::int32_t>(std::llabs(static_cast<long long>(top.y) - c[0].y));
  o->u.text.angle = static_cast<std::int16_t>(tenths);
  o->u.text.textBox = bounds;
  o->mbr = bounds;
  IntRectCenterSafe(&bounds, &o->u.text.labelEnd);
  return true;
}

bool ConvertText(Reader *r, const Entity &e, ObjectRecord *o) {
  const double h = e.height, H = h * 4 / 3, descent = H / 4;
  TextLayout t;
  t.width = H * TextWidthRatio(e.text) * (e.widthFactor > 0 ? e.widthFactor : 1);
  t.height = H;
  t.degrees = e.rotation;
  t.ax = e.p[0][0], t.ay = e.p[0][1], t.up = descent;
  // Justified texts hang on their alignment point: 72 gives the place along the line
  // (1 centre, 2 right, 4 the middle of the box), 73 the line it is on (1 the descender
  // line, 2 half the cap height, 3 the cap line). Texts without an alignment point start
  // at their insertion point.
  const int hj = e.hjust, vj = e.vjust;
  const double runX = e.p[1][0] - e.p[0][0], runY = e.p[1][1] - e.p[0][1], run = std::hypot(runX, runY);
  if ((hj == 3 || hj == 5) && e.alignGiven && run > 0 && std::isfinite(run) && t.width > 0) {
    // Aligned (3) and fitted (5) texts run from the insertion point to the alignment
    // point, turned along them: a fitted text keeps its height and stretches, an aligned
    // one keeps its proportions, its height following the length.
    const double grow = run / t.width;
    t.width = run;
    if (hj == 3) t.height *= grow, t.up *= grow;
    t.degrees = std::atan2(runY, runX) / kDegree;
    return TextObject(r, e, o, t);
  }
  const bool justified = (hj == 1 || hj == 2 || hj == 4 || (hj == 0 && vj >= 1 && vj <= 3)) && e.alignGiven;
  if (justified) {
    t.ax = e.p[1][0], t.ay = e.p[1][1];
    t.fx = hj == 0 ? 0 : hj == 2 ? 1 : 0.5;
    if (hj == 4) t.up = H / 2;
    else if (vj == 1) t.up = 0;
    else if (vj == 2) t.up = descent + h / 2;
    else if (vj == 3) t.up = H;
  }
  return TextObject(r, e, o, t);
}

// MTEXT as one line of its reference height, hung on its insertion point by its attachment
// (1..9: top, middle, bottom rows of left, centre, right) and turned by its direction
// vector (groups 11, 21) or, without one, by its rotation (group 50).
bool ConvertMtext(Reader *r, const Entity &e, ObjectRecord *o) {
  const double H = e.height * 4 / 3;
  TextLayout t;
  t.width = H * TextWidthRatio(e.text);
  t.height = H;
  t.ax = e.p[0][0], t.ay = e.p[0][1];
  const double dx = e.p[1][0], dy = e.p[1][1];
  t.degrees = dx != 0 || dy != 0 ? std::atan2(dy, dx) / kDegree : e.rotation;
  const int at = e.attachment >= 1 && e.attachment <= 9 ? e.attachment - 1 : 0;
  t.fx = (at % 3) * 0.5;
  t.up = H * (1 - (at / 3) * 0.5);
  Entity plain = e;
  plain.oblique = 0;
  return TextObject(r, plain, o, t);
}

// Whether a closed four-vertex polyline maps to a rectangle along the axes.
void RectangleTest(Reader *r, Entity *e) {
  if (e->vertices.size() != 4) return;
  IntPoint p[4];
  const int saved = r->code;
  for (int k = 0; k < 4; ++k)
    if (!Map(r, e->vertices[static_cast<std::size_t>(k)].x, e->vertices[static_cast<std::size_t>(k)].y, &p[k])) {
      r->code = saved;
      return;
    }
  const bool rect = p[0].x == p[1].x ? (p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y)
                                     : (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x);
  if (rect) e->kind = kEntRectangle;
}

}  // namespace

std::uint32_t AciColour(Reader *r, int colour, int layer) {
  if (colour == 255 && layer >= 0 && layer < static_cast<int>(r->layers.size()))
    colour = r->layers[static_cast<std::size_t>(layer)].colour;
  switch (colour) {
    case 1: return 0xFF0000;
    case 2: return 0xFFFF00;
    case 3: return 0x00FF00;
    case 4: return 0x00FFFF;
    case 5: return 0x0000FF;
    case 6: return 0xFF00FF;
    default: return 0x000000;
  }
}

std::uint32_t EntityColour(Reader *r, const Entity &e) {
  if (e.trueColour >= 0) return static_cast<std::uint32_t>(e.trueColour);
  if (e.colour == 255 && e.layer >= 0 && e.layer < static_cast<int>(r->layers.size())) {
    const Layer &layer = r->layers[static_cast<std::size_t>(e.layer)];
    if (layer.trueColour >= 0) return static_cast<std::uint32_t>(layer.trueColour);
  }
  return AciColour(r, e.colour, e.layer);
}

bool AcceptEntity(Reader *r, Entity *e) {
  if (e->layer < 0 || e->layer >= static_cast<int>(r->layers.size())) return false;
  if (r->options->visibleOnly && e->visibility != 0) return false;
  if (!r->layers[static_cast<std::size_t>(e->layer)].thisPass) return false;
  switch (e->kind) {
    case kEntLine:
      return !(e->p[0][0] == e->p[1][0] && e->p[0][1] == e->p[1][1]);
    case kEntCircle:
      if (!(e->radius >= 0)) return false;
      return std::fabs(e->extrusion[2]) > 1e-10;
    case kEntArc:
      if (e->angle1 == e->angle2) return false;
      return std::fabs(e->extrusion[2]) > 1e-10;
    case kEntEllipse:
      return std::fabs(e->extrusion[2]) > 1e-10;
    case kEntPolyline:
      if (e->vertices.size() == 4 && (e->flags & 1)) RectangleTest(r, e);
      return true;
    case kEntInsert:
      return r->blocksSeen;
    default:
      return true;
  }
}

bool ConvertEntity(Reader *r, Entity *e, ObjectHandle *object) {
  *object = nullptr;
  switch (e->kind) {
    case kEntLine: case kEntPoint: case kEntCircle: case kEntArc: case kEntTrace: case kEntSolid:
    case kEntText: case kEntPolyline: case kEntRectangle: case kEnt3dFace: case kEntEllipse:
    case kEntMtext: case kEntRay: case kEntSpline: case kEntXline: case kEntHatch:
      break;
    default:
      return true;  // no object
  }
  ObjectRecord *o = nullptr;
  // Made as a point, which holds no node block: the converter gives the object its type
  // and the storage the type needs.
  if (!NewObject(object, &o, kObjPoint, 0)) {
    r->code = 118;
    return false;
  }
  int linetype = e->linetype;
  if ((linetype == -1 || linetype == 255 || linetype == 0) && e->layer >= 0 &&
      e->layer < static_cast<int>(r->layers.size()))
    linetype = linetype == 0 ? 1 : r->layers[static_cast<std::size_t>(e->layer)].linetype;
  o->pen = PenStyle{1, (linetype == 2 || linetype == 3) ? 9 : 2, 0, EntityColour(r, *e)};
  o->brush = BrushStyle{1, 0x000000, 0xFFFFFF, 0};
  bool ok = false;
  switch (e->kind) {
    case kEntLine:
      ok = ConvertLine(r, *e, o);
      e->elevation = (e->p[0][2] + e->p[1][2]) / 2;
      break;
    case kEntPoint:
      ok = ConvertPoint(r, *e, o);
      e->elevation = e->p[0][2];
      break;
    case kEntCircle: ok = ConvertCircle(r, e, o); break;
    case kEntArc: ok = ConvertArc(r, e, o); break;
    case kEntTrace: ok = ConvertTrace(r, e, o); break;
    case kEntSolid: ok = ConvertFace(r, e, o, true); break;
    case kEnt3dFace: ok = ConvertFace(r, e, o, false); break;
    case kEntText: ok = ConvertText(r, *e, o); break;
    case kEntMtext: ok = ConvertMtext(r, *e, o); break;
    case kEntPolyline: ok = ConvertPolyline(r, *e, o); break;
    case kEntRectangle: ok = ConvertRectangle(r, e, o); break;
    case kEntEllipse: ok = ConvertEllipse(r, e, o); break;
    case kEntRay: ok = ConvertRay(r, e, o, false); break;
    case kEntXline: ok = ConvertRay(r, e, o, true); break;
    case kEntSpline: ok = ConvertSpline(r, *e, o); break;
    case kEntHatch:
      ok = ConvertHatch(r, *e, o);
      if (!ok && r->code == 0) {  // a hatch without a usable boundary makes no row
        FreeObject(object);
        *object = nullptr;
        return true;
      }
      break;
    default: break;
  }
  if (!ok) {
    FreeObject(object);
    *object = nullptr;
    return false;
  }
  return true;
}

}  // namespace cv::dxf
