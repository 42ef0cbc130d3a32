// Arc end points and angles, arc angles under a flipping display, and the distance from a
// point to every kind of object: to segments in closed form, to elliptical arcs by Newton's
// method from the point's parametric angle, to the quadratic pieces of smoothed polylines
// through the roots of the cubic that the squared distance's derivative gives.
#include <algorithm>
#include <cmath>

#include "coordsys/display_transform.h"
#include "foundation/numbers.h"
#include "objects/object_geometry.h"

namespace cv {

namespace {

double Dist(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Distances are cut, not rounded: 4.9 gives 4. The negated comparison also catches NaN, so neither
// that nor a value past the 32-bit range reaches the cast, where it would be undefined.
std::int32_t Trunc(double d) {
  if (!(d < 2147483647.0)) return kNoHitDistance;
  return static_cast<std::int32_t>(d);
}

}  // namespace

// Angles are tenths of a degree and parametric: they apply to a circle that is then stretched to
// the rectangle. For the rectangle (0,0)-(200,100), angle 450 gives x = 100 + 70.7 and y = 50 +
// 35.4, so (171,85), which does not lie at 45 degrees as seen from the centre.
void GetArcEndPoints(const IntRect *r, std::int16_t startAngle, std::int16_t endAngle,
                     IntPoint out[2]) {
  double cx = (double(r->x1) + r->x2) / 2, cy = (double(r->y1) + r->y2) / 2;
  double a = (double(r->x2) - r->x1) / 2, b = (double(r->y2) - r->y1) / 2;
  const std::int16_t angles[2] = {startAngle, endAngle};
  for (int i = 0; i < 2; ++i) {
    double t = angles[i] * M_PI / 1800.0;
    out[i].x = RoundToInt(cx + a * std::cos(t));
    out[i].y = RoundToInt(cy + b * std::sin(t));
  }
}

// The inverse of GetArcEndPoints, with a result from 0 to 3599. Whole coordinates cost some
// precision: (171,85) in the rectangle (0,0)-(200,100) gives atan2(0.70, 0.71), which is 446 and
// not the 450 it came from.
std::int16_t ArcAngleFromPoint(const IntRect *r, const IntPoint *p) {
  double cx = (double(r->x1) + r->x2) / 2, cy = (double(r->y1) + r->y2) / 2;
  // The lower bound keeps a rectangle without width or height from dividing by zero.
  double a = std::max(1e-9, (double(r->x2) - r->x1) / 2), b = std::max(1e-9, (double(r->y2) - r->y1) / 2);
  double t = std::atan2((p->y - cy) / b, (p->x - cx) / a);
  int tenths = RoundToInt(t * 1800.0 / M_PI);
  while (tenths < 0) tenths += 3600;
  while (tenths >= 3600) tenths -= 3600;
  return static_cast<std::int16_t>(tenths);
}

// ellipseRect must be set beforehand, as both angles are read against it. The bounds are computed
// last because they follow from the new angles.
void SetArcAngles(ObjectRecord *arc, const IntPoint *start, const IntPoint *end) {
  arc->u.arc.startAngle = ArcAngleFromPoint(&arc->u.arc.ellipseRect, start);
  arc->u.arc.endAngle = ArcAngleFromPoint(&arc->u.arc.ellipseRect, end);
  ComputeArcBounds(arc);
}

// With the two points exchanged, the arc covers the other part of the same ellipse.
void SetArcAnglesReversed(ObjectRecord *arc, const IntPoint *start, const IntPoint *end) {
  arc->u.arc.startAngle = ArcAngleFromPoint(&arc->u.arc.ellipseRect, end);
  arc->u.arc.endAngle = ArcAngleFromPoint(&arc->u.arc.ellipseRect, start);
  ComputeArcBounds(arc);
}

void MirrorArcAnglesForDisplay(const DisplayContext *ctx, std::int16_t *start, std::int16_t *end,
                               const IntRect *r) {
  IntPoint corners[2] = {{r->x1, r->y1}, {r->x2, r->y2}}, dev[2];
  WorldToDisplayPointsClamped(corners, dev, ctx, 2);
  // Device y normally grows downwards, so the lower world corner is expected to have the larger
  // device y. Corners at (10,90) and (60,20) need no mirroring; a y order of 20 and 90 sets
  // mirrorY.
  int mirrorX = dev[0].x > dev[1].x ? 1 : 0;
  int mirrorY = dev[0].y < dev[1].y ? 1 : 0;
  MirrorArcAngles(start, end, mirrorX, mirrorY);
}

// Unlike MirrorArcAnglesForDisplay, this leaves no angle at 3600 or above, so 3600 itself becomes
// 0. Negative angles are not raised.
void AdjustArcAnglesForDisplay(const DisplayContext *ctx, std::int16_t *start, std::int16_t *end,
                               const IntRect *r) {
  MirrorArcAnglesForDisplay(ctx, start, end, r);
  while (*start >= 3600) *start -= 3600;
  while (*end >= 3600) *end -= 3600;
}

std::int32_t IntPointDistance(const IntPoint *a, const IntPoint *b) {
  // Widened to double before subtracting, because the difference of two 32-bit coordinates may not
  // fit in 32 bits.
  return Trunc(Dist(double(a->x) - b->x, double(a->y) - b->y));
}

std::int32_t PointToSegmentDistance(const IntPoint *p, const IntPoint *a, const IntPoint *b,
                                    IntPoint *nearest) {
  double abx = double(b->x) - a->x, aby = double(b->y) - a->y;
  double L2 = abx * abx + aby * aby;
  double pa2 = (double(p->x) - a->x) * (double(p->x) - a->x) + (double(p->y) - a->y) * (double(p->y) - a->y);
  double pb2 = (double(p->x) - b->x) * (double(p->x) - b->x) + (double(p->y) - b->y) * (double(p->y) - b->y);
  if (L2 == 0) {
    if (nearest) *nearest = *a;
    return Trunc(std::sqrt(pa2));
  }
  double L = std::sqrt(L2);
  // By the law of cosines, t is the distance from a along the segment to the foot of the
  // perpendicular. For a (0,0), b (10,0) and p (3,4) it is (25 - 65 + 100) / 20 = 3, and the
  // distance is sqrt(25 - 9) = 4. Values outside 0..L mean that an end is nearest.
  double t = (pa2 - pb2 + L2) / (2 * L);
  if (t > L) {
    if (nearest) *nearest = *b;
    return Trunc(std::sqrt(pb2));
  }
  if (t < 0) {
    if (nearest) *nearest = *a;
    return Trunc(std::sqrt(pa2));
  }
  if (nearest) {
    nearest->x = RoundToInt(a->x + abx * t / L);
    nearest->y = RoundToInt(a->y + aby * t / L);
  }
  // For a point on the line, rounding can make the difference slightly negative; fabs keeps the
  // root defined.
  return Trunc(std::sqrt(std::fabs(pa2 - t * t)));
}

// The nearer end point gives a first answer, which Newton steps from the point's parametric angle
// can only improve. If that angle is off the arc, the end point's distance stands. The ends are
// optional and are filled whichever way the method returns.
std::int32_t PointToArcDistance(const IntPoint *p, const IntRect *r, int start, int end,
                                IntPoint ends[2]) {
  // A flat rectangle has no ellipse to divide by, so its diagonal is measured as a segment and the
  // angles are ignored.
  if (r->x2 == r->x1 || r->y2 == r->y1) {
    IntPoint a{r->x1, r->y1}, b{r->x2, r->y2};
    if (ends) {
      ends[0] = a;
      ends[1] = b;
    }
    return PointToSegmentDistance(p, &a, &b, nullptr);
  }
  double a = std::fabs((double(r->x2) - r->x1) / 2), b = std::fabs((double(r->y2) - r->y1) / 2);
  double cx = (double(r->x1) + r->x2) / 2, cy = (double(r->y1) + r->y2) / 2;
  double dx = p->x - cx, dy = p->y - cy;
  if (start < 0) start += 3600;
  if (end < 0) end += 3600;
  double s = start * M_PI / 1800, e = end * M_PI / 1800;
  // The comparison is strict so that 3600 stays a full turn. Folded to 0, the range 0..3600 used
  // for whole ellipses would shrink to a single angle.
  if (e > 2 * M_PI) e -= 2 * M_PI;
  double t0 = std::atan2(dy / b, dx / a);
  // An angle a hair below zero is left alone, so that it still matches an arc starting at 0
  // instead of jumping to the far end of the range.
  if (t0 < -1e-12) t0 += 2 * M_PI;

  IntPoint pts[2];
  GetArcEndPoints(r, static_cast<std::int16_t>(start), static_cast<std::int16_t>(end), pts);
  if (ends) {
    ends[0] = pts[0];
    ends[1] = pts[1];
  }
  double best = std::min(Dist(pts[0].x - double(p->x), pts[0].y - double(p->y)),
                         Dist(pts[1].x - double(p->x), pts[1].y - double(p->y)));
  auto inside = [&](double t) {
    // An arc from 3000 to 600 has s > e: 330 degrees passes the first test of the wrapped case, 30
    // degrees the second, and 180 degrees neither.
    if (s <= e) return t >= s - 1e-12 && t <= e + 1e-12;
    return t >= s - 1e-12 || t <= e + 1e-12;  // the arc wraps past 0
  };
  if (!inside(t0)) return Trunc(best);
  auto distAt = [&](double t) { return Dist(a * std::cos(t) - dx, b * std::sin(t) - dy); };
  double t = t0;
  best = std::min(best, distAt(t));
  for (int i = 0; i < 10; ++i) {
    double st = std::sin(t), ct = std::cos(t);
    // g is half the derivative of the squared distance by t, and dg is the derivative of g. On a
    // circle g is already zero at the starting angle, so the first step ends the search.
    double g = a * dx * st - b * dy * ct - (a * a - b * b) * st * ct;
    double dg = a * dx * ct + b * dy * st - (a * a - b * b) * (ct * ct - st * st);
    // At the centre of a circle dg is zero and every angle is equally near; the distance already
    // found is kept rather than dividing by zero.
    if (std::fabs(dg) < 1e-12) break;
    double next = t - g / dg;
    while (next < 0) next += 2 * M_PI;
    while (next > 2 * M_PI) next -= 2 * M_PI;
    if (!inside(next)) break;
    double d = distAt(next);
    // Newton's method finds any stationary point, even a farthest one. A step that increases the
    // distance is refused, so best never grows.
    if (d > best) break;
    best = d;
    double step = std::fabs(next - t);
    t = next;
    if (step < 1e-7) break;
  }
  return Trunc(best);
}

// The piece is the quadratic curve s + 2tA + t^2 B, with c as its control point. Its nearest point
// is either an end or a root of the cubic below, so all of these are tried.
std::int32_t PointToCurveDistance(const IntPoint *p, const IntPoint *s, const IntPoint *c,
                                  const IntPoint *e) {
  double Ax = double(c->x) - s->x, Ay = double(c->y) - s->y;
  double Bx = double(s->x) - 2.0 * c->x + e->x, By = double(s->y) - 2.0 * c->y + e->y;
  double Mx = double(s->x) - p->x, My = double(s->y) - p->y;
  // d/dt |M + 2tA + t^2 B|^2 / 4 = (B.B) t^3 + 3 (A.B) t^2 + (2 A.A + M.B) t + M.A
  double k3 = Bx * Bx + By * By, k2 = 3 * (Ax * Bx + Ay * By);
  double k1 = 2 * (Ax * Ax + Ay * Ay) + Mx * Bx + My * By, k0 = Mx * Ax + My * Ay;
  double big = std::max({std::fabs(k3), std::fabs(k2), std::fabs(k1), std::fabs(k0)});
  double roots[3];
  int nroots = 0;
  // Dividing by the largest coefficient makes the 1e-12 limits relative to the size of the shape.
  // All coefficients are zero only when s, c and e coincide, and then the ends suffice.
  if (big > 0) {
    k3 /= big;
    k2 /= big;
    k1 /= big;
    k0 /= big;
    if (std::fabs(k3) < 1e-12) {
      if (std::fabs(k2) < 1e-12) {
        // A control point midway between the ends makes B zero and the equation linear. For s
        // (0,0), c (5,0), e (10,0) and p (3,4), k1 is 50 and k0 is -15 before scaling, so t = 0.3,
        // the point (3,0) and the distance 4.
        if (std::fabs(k1) > 1e-12) roots[nroots++] = -k0 / k1;
      } else {
        double disc = k1 * k1 - 4 * k2 * k0;
        if (disc >= 0) {
          roots[nroots++] = (-k1 + std::sqrt(disc)) / (2 * k2);
          roots[nroots++] = (-k1 - std::sqrt(disc)) / (2 * k2);
        }
      }
    } else {
      double a = k2 / k3, b = k1 / k3, cc = k0 / k3;
      // Cardano's method with t shifted by a / 3. A positive disc means one real root, a negative
      // one three roots through the cosine form, and one near zero a repeated root.
      double q = (3 * b - a * a) / 9, r = (9 * a * b - 27 * cc - 2 * a * a * a) / 54;
      double disc = q * q * q + r * r;
      if (disc > 1e-24) {
        double sq = std::sqrt(disc);
        roots[nroots++] = std::cbrt(r + sq) + std::cbrt(r - sq) - a / 3;
      } else if (disc < -1e-24) {
        // The clamp keeps a ratio that rounding pushed just past 1 within the domain of acos.
        double th = std::acos(std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0));
        double m = 2 * std::sqrt(-q);
        for (int k = 0; k < 3; ++k) roots[nroots++] = m * std::cos((th + 2 * M_PI * k) / 3) - a / 3;
      } else {
        double u = std::cbrt(r);
        roots[nroots++] = 2 * u - a / 3;
        roots[nroots++] = -u - a / 3;
      }
    }
  }
  auto at = [&](double t) {
    double x = (1 - t) * (1 - t) * s->x + 2 * (1 - t) * t * c->x + t * t * e->x;
    double y = (1 - t) * (1 - t) * s->y + 2 * (1 - t) * t * c->y + t * t * e->y;
    // The curve point is rounded to whole coordinates before measuring, so the distance is to a
    // point the object could store.
    return Dist(RoundToInt(x) - double(p->x), RoundToInt(y) - double(p->y));
  };
  double best = std::min(at(0), at(1));
  for (int i = 0; i < nroots; ++i) {
    // Roots just outside 0..1 through rounding are pulled to the end; others lie off the piece and
    // are dropped.
    if (roots[i] >= -0.00001 && roots[i] <= 1.00001) best = std::min(best, at(std::clamp(roots[i], 0.0, 1.0)));
  }
  return Trunc(best);
}

namespace {

// The running result handed through the void pointer of the callbacks. seg means something only
// once best has dropped below kNoHitDistance.
struct SegmentSearch {
  const IntPoint *p;
  std::int32_t best;
  IntPoint seg[2];
};

std::uint16_t NearestSegment(const IntPoint *a, const IntPoint *b, void *context) {
  auto *s = static_cast<SegmentSearch *>(context);
  std::int32_t d = PointToSegmentDistance(s->p, a, b, nullptr);
  // The strict comparison keeps the first of several equally near segments.
  if (d < s->best) {
    s->best = d;
    s->seg[0] = *a;
    s->seg[1] = *b;
  }
  return 1;
}

std::uint16_t NearestCurve(const IntPoint *a, const IntPoint *c, const IntPoint *b, void *context) {
  auto *s = static_cast<SegmentSearch *>(context);
  // A piece whose defining points all lie farther than the best so far cannot be nearer.
  std::int32_t da = IntPointDistance(s->p, a), dc = IntPointDistance(s->p, c), db = IntPointDistance(s->p, b);
  if (da > s->best && dc > s->best && db > s->best) return 1;
  std::int32_t d = PointToCurveDistance(s->p, a, c, b);
  if (d < s->best) {
    s->best = d;
    // Only the ends of the piece are reported; its control point is left out.
    s->seg[0] = *a;
    s->seg[1] = *b;
  }
  return 1;
}

}  // namespace

// nearestSegment may be null. It receives the nearest segment, or the two end points of an arc,
// and stays untouched for points, ellipses and texts and when no segment was found.
std::int32_t PointToObjectDistance(const ObjectRecord *r, const IntPoint *p,
                                   IntPoint nearestSegment[2]) {
  if (!r || !p) return kNoHitDistance;
  switch (r->type) {
    case kObjPoint: {
      IntPoint q{r->u.point.x, r->u.point.y};
      return IntPointDistance(p, &q);
    }
    case kObjArc:
      return PointToArcDistance(p, &r->u.arc.ellipseRect, r->u.arc.startAngle, r->u.arc.endAngle,
                                nearestSegment);
    case kObjEllipse:
      return PointToArcDistance(p, &r->mbr, 0, 3600, nullptr);
    case kObjText: {
      const IntRect &box = r->u.text.textBox;
      // The sum is taken in 64 bits, since two coordinates of 2000000000 would overflow 32. A text
      // is measured to the line from its box centre to labelEnd, not to the box outline.
      IntPoint centre{static_cast<std::int32_t>((std::int64_t(box.x1) + box.x2) / 2),
                      static_cast<std::int32_t>((std::int64_t(box.y1) + box.y2) / 2)};
      return PointToSegmentDistance(p, &centre, &r->u.text.labelEnd, nullptr);
    }
    case kObjFrame: {
      const IntRect &m = r->mbr;
      // The first corner is repeated to close the outline. A point inside is measured to the
      // nearest edge: (50,20) in a frame (0,0)-(100,50) gives 20, not 0.
      IntPoint c[5] = {{m.x1, m.y1}, {m.x2, m.y1}, {m.x2, m.y2}, {m.x1, m.y2}, {m.x1, m.y1}};
      SegmentSearch s{p, kNoHitDistance, {}};
      for (int i = 0; i < 4; ++i) NearestSegment(&c[i], &c[i + 1], &s);
      if (nearestSegment && s.best != kNoHitDistance) {
        nearestSegment[0] = s.seg[0];
        nearestSegment[1] = s.seg[1];
      }
      return s.best;
    }
    default:
      break;
  }
  SegmentSearch s{p, kNoHitDistance, {}};
  if (r->type == kObjPolyline && (r->u.poly.polyFlags & 1))
    ForEachSmoothedPiece(r, NearestCurve, &s);
  else
    ForEachObjectSegment(r, NearestSegment, &s);
  // An object without segments leaves best at its starting value and seg at zeros, which must not
  // be passed on as a real segment.
  if (nearestSegment && s.best != kNoHitDistance) {
    nearestSegment[0] = s.seg[0];
    nearestSegment[1] = s.seg[1];
  }
  return s.best;
}

bool IsLineOrPolyline(const ObjectRecord *r) {
  return r && (r->type == kObjLine || r->type == kObjPolyline);
}

}  // namespace cv
