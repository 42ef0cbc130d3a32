// Rectangles and points in integers and doubles, their clamped conversions, segment
// intersection and the tolerant comparison of doubles.
#include "rect.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "foundation/numbers.h"

namespace cv {

namespace {
// Process-wide switch read by DeviceRange: while it is on, the conversions to device coordinates
// use the wide range even when their caller passes wide as 0.
bool g_wideDevice = false;

template <typename T>
void Swap(T &a, T &b) {
  T t = a;
  a = b;
  b = t;
}

void DeviceRange(int wide, std::int32_t *lo, std::int32_t *hi) {
  if (wide || g_wideDevice) {
    *lo = kWideDeviceMin;
    *hi = kWideDeviceMax;
  } else {
    *lo = kDeviceMin;
    *hi = kDeviceMax;
  }
}

// Clamps before rounding; NaN (which fails every ordered test) ends at the low bound.
std::int32_t ClampRound(double v, double lo, double hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
  return RoundToInt(v);
}

std::int32_t ClampInt(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

void SetWideDeviceCoordinates(bool on) { g_wideDevice = on; }
bool WideDeviceCoordinates() { return g_wideDevice; }

IntRect *SetIntRect(IntRect *r, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  r->x1 = x1;
  r->y1 = y1;
  r->x2 = x2;
  r->y2 = y2;
  return r;
}

DblRect *SetDblRect(DblRect *r, double x1, double y1, double x2, double y2) {
  r->x1 = x1;
  r->y1 = y1;
  r->x2 = x2;
  r->y2 = y2;
  return r;
}

// The two copies take their arguments in opposite order: the target comes first here and second in
// CopyIntRect.
void AssignIntRect(IntRect *dst, const IntRect *src) { *dst = *src; }
IntRect *CopyIntRect(const IntRect *src, IntRect *dst) {
  *dst = *src;
  return dst;
}

// The empty form is inverted, low edges at the maximum and high edges at the minimum, so that it
// is the neutral start for UnionIntRect and ExtendIntRect: extended by the point (3,5) it becomes
// (3,5)-(3,5). Do not normalize it, as the swap would turn it into the largest rectangle.
IntRect *SetEmptyIntRect(IntRect *r) {
  return SetIntRect(r, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
}
// The high edges start at -DBL_MAX because DBL_MIN is the smallest positive normal number, not the
// lowest value.
DblRect *SetEmptyDblRect(DblRect *r) { return SetDblRect(r, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX); }

void NormalizeIntRect(IntRect *r) {
  if (r->x1 > r->x2) Swap(r->x1, r->x2);
  if (r->y1 > r->y2) Swap(r->y1, r->y2);
}
void NormalizeDblRect(DblRect *r) {
  if (r->x1 > r->x2) Swap(r->x1, r->x2);
  if (r->y1 > r->y2) Swap(r->y1, r->y2);
}

// The points may be any two opposite corners; normalizing puts the edges in order.
void IntRectFromPoints(IntRect *out, const IntPoint *a, const IntPoint *b) {
  SetIntRect(out, a->x, a->y, b->x, b->y);
  NormalizeIntRect(out);
}
void DblRectFromPoints(DblRect *out, const DblPoint *a, const DblPoint *b) {
  SetDblRect(out, a->x, a->y, b->x, b->y);
  NormalizeDblRect(out);
}

// Takes the inner edge on every side and expects ordered rectangles. Disjoint ones leave an
// inverted result, which is how IsIntRectEmpty recognizes them: 0..10 with 20..30 gives 20..10. It
// must not be normalized before that test.
IntRect *IntersectIntRect(IntRect *r, const IntRect *o) {
  if (o->x1 > r->x1) r->x1 = o->x1;
  if (o->y1 > r->y1) r->y1 = o->y1;
  if (o->x2 < r->x2) r->x2 = o->x2;
  if (o->y2 < r->y2) r->y2 = o->y2;
  return r;
}
DblRect *IntersectDblRect(DblRect *r, const DblRect *o) {
  if (o->x1 > r->x1) r->x1 = o->x1;
  if (o->y1 > r->y1) r->y1 = o->y1;
  if (o->x2 < r->x2) r->x2 = o->x2;
  if (o->y2 < r->y2) r->y2 = o->y2;
  return r;
}

// Takes the outer edge on every side. The empty form as o changes nothing, but a rectangle of four
// zeros counts as the point (0,0) and pulls r out to it.
IntRect *UnionIntRect(IntRect *r, const IntRect *o) {
  if (o->x1 < r->x1) r->x1 = o->x1;
  if (o->y1 < r->y1) r->y1 = o->y1;
  if (o->x2 > r->x2) r->x2 = o->x2;
  if (o->y2 > r->y2) r->y2 = o->y2;
  return r;
}
DblRect *UnionDblRect(DblRect *r, const DblRect *o) {
  if (o->x1 < r->x1) r->x1 = o->x1;
  if (o->y1 < r->y1) r->y1 = o->y1;
  if (o->x2 > r->x2) r->x2 = o->x2;
  if (o->y2 > r->y2) r->y2 = o->y2;
  return r;
}

// The low and high tests are independent, not else branches: the first point added to the empty
// form has to set both edges of an axis.
void ExtendIntRect(IntRect *r, const IntPoint *p) {
  if (p->x < r->x1) r->x1 = p->x;
  if (p->y < r->y1) r->y1 = p->y;
  if (p->x > r->x2) r->x2 = p->x;
  if (p->y > r->y2) r->y2 = p->y;
}
void ExtendDblRect(DblRect *r, const DblPoint *p) {
  if (p->x < r->x1) r->x1 = p->x;
  if (p->y < r->y1) r->y1 = p->y;
  if (p->x > r->x2) r->x2 = p->x;
  if (p->y > r->y2) r->y2 = p->y;
}

// No width or no height counts as empty here, while the point and overlap tests below include the
// edges. A rectangle extended by a single point is thus empty, yet contains that point.
bool IsIntRectEmpty(const IntRect *r) { return r->x1 >= r->x2 || r->y1 >= r->y2; }
bool IsDblRectEmpty(const DblRect *r) { return r->x2 <= r->x1 || r->y2 <= r->y1; }
bool IsIntRectZero(const IntRect *r) { return !r->x1 && !r->y1 && !r->x2 && !r->y2; }
bool IsDblRectZero(const DblRect *r) {
  return r->x1 == 0 && r->y1 == 0 && r->x2 == 0 && r->y2 == 0;
}

// Looks for a gap on either axis; without one the rectangles overlap. Touching edges count, so
// 0..10 and 10..20 overlap.
bool IntRectsOverlap(const IntRect *a, const IntRect *b) {
  return !(a->x1 > b->x2 || a->x2 < b->x1 || a->y1 > b->y2 || a->y2 < b->y1);
}

// Equal edges count as inside, and the empty form is inside whatever rectangle it is tested
// against.
bool IsIntRectInside(const IntRect *in, const IntRect *out) {
  return in->x1 >= out->x1 && in->x2 <= out->x2 && in->y1 >= out->y1 && in->y2 <= out->y2;
}
bool IsDblRectInside(const DblRect *in, const DblRect *out) {
  return in->x1 >= out->x1 && in->x2 <= out->x2 && in->y1 >= out->y1 && in->y2 <= out->y2;
}

bool IsPointInIntRect(const IntPoint *p, const IntRect *r) {
  return r->x1 <= p->x && p->x <= r->x2 && r->y1 <= p->y && p->y <= r->y2;
}
bool IsPointInDblRect(const DblPoint *p, const DblRect *r) {
  return r->x1 <= p->x && p->x <= r->x2 && r->y1 <= p->y && p->y <= r->y2;
}

// The high edge is applied last and wins in an inverted rectangle: 5 against 10..0 goes to 10,
// then to 0. A NaN coordinate fails both tests and stays as it is.
void ClampPointToDblRect(DblPoint *p, const DblRect *r) {
  if (p->x < r->x1) p->x = r->x1;
  if (p->x > r->x2) p->x = r->x2;
  if (p->y < r->y1) p->y = r->y1;
  if (p->y > r->y2) p->y = r->y2;
}

// The plain midpoint sums in 64 bits: a 32-bit sum of two large coordinates would
// overflow, and the halved result always fits.
void MidpointInt(const IntPoint *a, const IntPoint *b, IntPoint *out) {
  // Division cuts toward zero, so 1 and 2 give 1 while -1 and -2 give -1.
  out->x = static_cast<std::int32_t>((static_cast<long long>(a->x) + b->x) / 2);
  out->y = static_cast<std::int32_t>((static_cast<long long>(a->y) + b->y) / 2);
}
void MidpointDbl(const DblPoint *a, const DblPoint *b, DblPoint *out) {
  out->x = (a->x + b->x) * 0.5;
  out->y = (a->y + b->y) * 0.5;
}

namespace {
// A sum equal to either limit is taken as possibly held there, and the middle is found instead by
// going half the 64-bit difference from a. That path rounds toward a, not toward zero, so swapping
// the arguments can change the result by one.
std::int32_t SafeHalf(std::int32_t a, std::int32_t b) {
  std::int32_t s = AddSaturated(a, b);
  if (s == INT32_MAX || s == INT32_MIN)
    return static_cast<std::int32_t>(a + (static_cast<long long>(b) - a) / 2);
  return s / 2;
}
}  // namespace

void MidpointIntSafe(const IntPoint *a, const IntPoint *b, IntPoint *out) {
  out->x = SafeHalf(a->x, b->x);
  out->y = SafeHalf(a->y, b->y);
}

void IntRectCenter(const IntRect *r, IntPoint *out) {
  IntPoint a{r->x1, r->y1}, b{r->x2, r->y2};
  MidpointInt(&a, &b, out);
}
void DblRectCenter(const DblRect *r, DblPoint *out) {
  out->x = (r->x1 + r->x2) / 2;
  out->y = (r->y1 + r->y2) / 2;
}
void IntRectCenterSafe(const IntRect *r, IntPoint *out) {
  IntPoint a{r->x1, r->y1}, b{r->x2, r->y2};
  MidpointIntSafe(&a, &b, out);
}

// Widths beyond 32 bits (the empty form, for one) are held at the limits.
void IntRectSize(const IntRect *r, std::int32_t *width, std::int32_t *height) {
  auto held = [](long long v) {
    return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  };
  // Either output may be null. Inverted rectangles give negative sizes; the empty form's
  // -4294967295 is held at INT32_MIN.
  if (width) *width = held(static_cast<long long>(r->x2) - r->x1);
  if (height) *height = held(static_cast<long long>(r->y2) - r->y1);
}
// Nothing is held here: for the empty form the subtraction overflows to minus infinity.
void DblRectSize(const DblRect *r, double *width, double *height) {
  if (width) *width = r->x2 - r->x1;
  if (height) *height = r->y2 - r->y1;
}

// The corners go round the outline, so neighbours share an edge; the first is not repeated at the
// end.
void IntRectToPolygon(const IntRect *r, IntPoint out[4]) {
  out[0] = {r->x1, r->y1};
  out[1] = {r->x1, r->y2};
  out[2] = {r->x2, r->y2};
  out[3] = {r->x2, r->y1};
}
void DblRectToPolygon(const DblRect *r, DblPoint out[4]) {
  out[0] = {r->x1, r->y1};
  out[1] = {r->x1, r->y2};
  out[2] = {r->x2, r->y2};
  out[3] = {r->x2, r->y1};
}

namespace {
// Negating the most negative value overflows; its negation is held at the limit.
std::int32_t Neg(std::int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; }
}  // namespace

// Negative steps shrink. Shrinking by more than half the width crosses the edges, and normalizing
// swaps them back instead of leaving an empty rectangle: 0..10 with -8 becomes 8..2, then 2..8.
// For the same reason the empty form must not be passed in, as it would come out huge.
void InflateIntRect(IntRect *r, std::int32_t dx, std::int32_t dy) {
  r->x1 = AddSaturated(r->x1, Neg(dx));
  r->y1 = AddSaturated(r->y1, Neg(dy));
  r->x2 = AddSaturated(r->x2, dx);
  r->y2 = AddSaturated(r->y2, dy);
  NormalizeIntRect(r);
}
void InflateIntRectClamped(IntRect *r, std::int32_t dx, std::int32_t dy) {
  r->x1 = AddClamped(r->x1, Neg(dx));
  r->y1 = AddClamped(r->y1, Neg(dy));
  r->x2 = AddClamped(r->x2, dx);
  r->y2 = AddClamped(r->y2, dy);
  NormalizeIntRect(r);
}
void InflateDblRect(DblRect *r, double dx, double dy) {
  r->x1 -= dx;
  r->y1 -= dy;
  r->x2 += dx;
  r->y2 += dy;
  NormalizeDblRect(r);
}

// The sign of a step does not matter, since normalizing orders the edges: 10 with -3 gives 13..7,
// then 7..13.
void IntRectAroundPoint(const IntPoint *p, IntRect *out, std::int32_t dx, std::int32_t dy) {
  SetIntRect(out, AddClamped(p->x, Neg(dx)), AddClamped(p->y, Neg(dy)), AddClamped(p->x, dx),
             AddClamped(p->y, dy));
  NormalizeIntRect(out);
}
void DblRectAroundPoint(const DblPoint *p, DblRect *out, double dx, double dy) {
  SetDblRect(out, p->x - dx, p->y - dy, p->x + dx, p->y + dy);
  NormalizeDblRect(out);
}

// The edges are added separately, so when AddClamped holds one of them at a limit and not the
// other, the size changes.
void OffsetIntRect(IntRect *r, std::int32_t dx, std::int32_t dy) {
  r->x1 = AddClamped(r->x1, dx);
  r->x2 = AddClamped(r->x2, dx);
  r->y1 = AddClamped(r->y1, dy);
  r->y2 = AddClamped(r->y2, dy);
}
void OffsetDblRect(DblRect *r, double dx, double dy) {
  r->x1 += dx;
  r->x2 += dx;
  r->y1 += dy;
  r->y2 += dy;
}

// A null array or a count of zero or less does nothing, as in the other point loops here.
void OffsetIntPoints(IntPoint *pts, int n, std::int32_t dx, std::int32_t dy) {
  for (int i = 0; pts && i < n; ++i) {
    pts[i].x = AddSaturated(pts[i].x, dx);
    pts[i].y = AddSaturated(pts[i].y, dy);
  }
}
void OffsetIntPointsClamped(IntPoint *pts, int n, std::int32_t dx, std::int32_t dy) {
  for (int i = 0; pts && i < n; ++i) {
    pts[i].x = AddClamped(pts[i].x, dx);
    pts[i].y = AddClamped(pts[i].y, dy);
  }
}
void OffsetDblPoints(DblPoint *pts, int n, double dx, double dy) {
  for (int i = 0; pts && i < n; ++i) {
    pts[i].x += dx;
    pts[i].y += dy;
  }
}

// Copies upward from index 0, so overlapping arrays work when dst lies below src; with dst above
// src, points would be overwritten before they are read.
void CopyIntPoints(const IntPoint *src, IntPoint *dst, int n) {
  for (int i = 0; src && dst && i < n; ++i) dst[i] = src[i];
}

// A double holds every 32-bit integer exactly, so nothing is rounded.
void IntPointsToDbl(const IntPoint *src, DblPoint *dst, int n) {
  for (int i = 0; src && dst && i < n; ++i) dst[i] = {double(src[i].x), double(src[i].y)};
}
void IntRectToDbl(const IntRect *s, DblRect *o) {
  SetDblRect(o, s->x1, s->y1, s->x2, s->y2);
}

// Coordinates beyond the grid limit are held at it, so distinct points may coincide; the count
// stays n.
void DblPointsToInt(const DblPoint *src, IntPoint *dst, int n) {
  const double g = kObjectGridLimit;
  for (int i = 0; src && dst && i < n; ++i)
    dst[i] = {ClampRound(src[i].x, -g, g), ClampRound(src[i].y, -g, g)};
}
// The corners are clamped one by one. The empty form becomes limit..-limit, which is still
// inverted and so still empty, but no longer equal to the integer empty form.
void DblRectToIntRect(const DblRect *s, IntRect *o) {
  const double g = kObjectGridLimit;
  SetIntRect(o, ClampRound(s->x1, -g, g), ClampRound(s->y1, -g, g), ClampRound(s->x2, -g, g),
             ClampRound(s->y2, -g, g));
}

void DblPointsToDevice(const DblPoint *src, IntPoint *dst, int n, int wide) {
  std::int32_t lo, hi;
  DeviceRange(wide, &lo, &hi);
  for (int i = 0; src && dst && i < n; ++i)
    dst[i] = {ClampRound(src[i].x, lo, hi), ClampRound(src[i].y, lo, hi)};
}
void DblRectToDevice(const DblRect *s, IntRect *o, int wide) {
  std::int32_t lo, hi;
  DeviceRange(wide, &lo, &hi);
  SetIntRect(o, ClampRound(s->x1, lo, hi), ClampRound(s->y1, lo, hi), ClampRound(s->x2, lo, hi),
             ClampRound(s->y2, lo, hi));
}

// outCount is also a switch: with it, a point equal to the last one written is dropped and the
// count lowered; without it the caller could not learn of a shorter result, so n points are
// written.
void ClampIntPointsToDevice(const IntPoint *src, IntPoint *dst, int n, int *outCount, int wide) {
  std::int32_t lo, hi;
  DeviceRange(wide, &lo, &hi);
  // Set before the null test, so a call without arrays still reports the unreduced count.
  if (outCount) *outCount = n > 0 ? n : 0;
  if (!src || !dst) return;
  int w = 0;
  for (int i = 0; i < n; ++i) {
    // Taken as a copy before the write; as w never passes i, src and dst may be the same array.
    IntPoint p{ClampInt(src[i].x, lo, hi), ClampInt(src[i].y, lo, hi)};
    // Compared after clamping: two points beyond the right limit at the same height become one. A
    // closing point equal to the first is kept unless it directly follows it.
    if (outCount && w > 0 && dst[w - 1].x == p.x && dst[w - 1].y == p.y) {
      --*outCount;
      continue;
    }
    dst[w++] = p;
  }
}

// A rectangle wholly beyond one limit collapses onto it, and IsIntRectEmpty then reports it as
// empty.
void ClampIntRectToDevice(const IntRect *s, IntRect *d, int wide) {
  std::int32_t lo, hi;
  DeviceRange(wide, &lo, &hi);
  SetIntRect(d, ClampInt(s->x1, lo, hi), ClampInt(s->y1, lo, hi), ClampInt(s->x2, lo, hi),
             ClampInt(s->y2, lo, hi));
}

// The vector is a minus b, so it points from b to a.
void IntVectorToDbl(const IntPoint *a, const IntPoint *b, DblPoint *out) {
  // The difference is taken in 64 bits: in 32 bits it could overflow.
  out->x = static_cast<double>(static_cast<long long>(a->x) - b->x);
  out->y = static_cast<double>(static_cast<long long>(a->y) - b->y);
}

double DotProduct(const DblPoint *a, const DblPoint *b) { return a->x * b->x + a->y * b->y; }

// Solves p1 + t*d = q1 + u*e for the two segments. For (0,0)-(4,4) and (0,4)-(4,0), c is -32 and
// both t and u are -16/-32 = 0.5, which gives (2,2). When the answer is 0, out is left untouched.
int IntersectSegments(const DblPoint *p1, const DblPoint *p2, const DblPoint *q1,
                      const DblPoint *q2, DblPoint *out) {
  double dx = p2->x - p1->x, dy = p2->y - p1->y;
  double ex = q2->x - q1->x, ey = q2->y - q1->y;
  double wx = q1->x - p1->x, wy = q1->y - p1->y;
  double c = ey * dx - ex * dy;
  double scale = std::fabs(dx) + std::fabs(dy);
  // c is zero for parallel directions, so overlapping segments on one line also answer 0. The
  // threshold grows with the square of the first segment's length, as c does with the scale of the
  // drawing; the negated test also turns NaN away before the division.
  if (!(std::fabs(c) > scale * scale * 1e-10)) return 0;
  double t = (ey * wx - wy * ex) / c;
  double u = (wx * dy - wy * dx) / c;
  // Both ends are included, so segments that merely touch at an end point intersect.
  if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
    if (out) {
      out->x = p1->x + t * dx;
      out->y = p1->y + t * dy;
    }
    return 1;
  }
  return 0;
}

// Compares the frexp mantissas of values with the same binary exponent, with a relative tolerance
// of 10^-(digits+1). 100 and 100.001 differ by about 1e-5 of their size: they pass with 3 digits
// (1e-4) and fail with 5 (1e-6).
bool NearlyEqualDigits(double a, double b, int digits) {
  static const double kTolerance[15] = {1e-1, 1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7, 1e-8,
                                        1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15};
  // Settles equal infinities too, whose difference would be NaN.
  if (a == b) return true;
  if (digits < 0) digits = 0;
  if (digits > 14) digits = 14;
  int ea = 0, eb = 0;
  double ma = std::frexp(a, &ea), mb = std::frexp(b, &eb);
  if (ea != eb) return false;
  double d = std::fabs(ma - mb);
  double tol = kTolerance[digits];
  // Zero is taken out before the divisions below. Its exponent is 0, so the other mantissa is at
  // least 0.5 in size and exceeds even the widest tolerance of 0.1.
  if (ma == 0) return mb == 0 ? true : d < tol;
  if (mb == 0) return d < tol;
  return std::fabs(d / ma) < tol && std::fabs(d / mb) < tol;
}

// 14 picks the tightest tolerance, 1e-15, which leaves room for a difference of a few last bits.
bool NearlyEqual(double a, double b) { return NearlyEqualDigits(a, b, 14); }

// The values are stored as given; the cut to 16 bits happens in ShortRectToIntRect.
ShortRect MakeShortRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return ShortRect{x1, y1, x2, y2};
}
// The inverted empty form at the 16-bit limits. Converted it is still empty, but differs from what
// SetEmptyIntRect gives.
void SetEmptyShortRect(ShortRect *r) { *r = MakeShortRect(32767, 32767, -32768, -32768); }
// Keeps the low 16 bits of a coordinate and reads them as signed: 65535 becomes -1 and 40000
// becomes -25536.
void ShortRectToIntRect(const ShortRect *s, IntRect *o) {
  SetIntRect(o, static_cast<std::int16_t>(s->x1 & 0xffff), static_cast<std::int16_t>(s->y1 & 0xffff),
             static_cast<std::int16_t>(s->x2 & 0xffff), static_cast<std::int16_t>(s->y2 & 0xffff));
}

}  // namespace cv
