// Rectangles, points, device clamping, segment intersection and NearlyEqual.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "rect.h"

namespace {

// Edges are compared as stored, with no reordering, so a rectangle with swapped edges does not
// match its normalised form.
void ExpectRect(const cv::IntRect &r, int x1, int y1, int x2, int y2) {
  EXPECT_EQ(r.x1, x1);
  EXPECT_EQ(r.y1, y1);
  EXPECT_EQ(r.x2, x2);
  EXPECT_EQ(r.y2, y2);
}

// The empty form is inverted, with the low edges at the largest value and the high edges at the
// lowest. A union or an extension by minimum and maximum therefore yields exactly the other
// operand, with no special case for the first item.
TEST(Rects, EmptyFormsUnionAndExtend) {
  cv::IntRect e, r{1, 2, 3, 4};
  cv::SetEmptyIntRect(&e);
  EXPECT_TRUE(cv::IsIntRectEmpty(&e));
  cv::UnionIntRect(&e, &r);
  ExpectRect(e, 1, 2, 3, 4);
  cv::SetEmptyIntRect(&e);
  cv::IntPoint p{-7, 9};
  cv::ExtendIntRect(&e, &p);
  ExpectRect(e, -7, 9, -7, 9);
  cv::DblRect d;
  cv::SetEmptyDblRect(&d);
  EXPECT_EQ(d.x1, DBL_MAX);
  EXPECT_EQ(d.x2, -DBL_MAX);
  EXPECT_TRUE(cv::IsDblRectEmpty(&d));
  cv::DblPoint q{1.5, -2.5};
  cv::ExtendDblRect(&d, &q);
  EXPECT_EQ(d.x1, 1.5);
  EXPECT_EQ(d.y2, -2.5);
  cv::DblRect o{0, 0, 1, 1};
  cv::SetEmptyDblRect(&d);
  cv::UnionDblRect(&d, &o);
  EXPECT_EQ(d.x2, 1);
  EXPECT_FALSE(cv::IsDblRectEmpty(&d));
}

TEST(Rects, IntersectionOverlapAndContainment) {
  // Overlap counts shared edges, so a and b meet at the corner (10, 10). Emptiness is stricter: c
  // has a height of 4 but no width, and that is enough to make it empty.
  cv::IntRect a{0, 0, 10, 10}, b{10, 10, 20, 20}, c{5, 5, 5, 9};
  EXPECT_TRUE(cv::IntRectsOverlap(&a, &b));  // touching edges overlap
  EXPECT_TRUE(cv::IsIntRectEmpty(&c));
  cv::IntRect far{11, 0, 12, 1};
  EXPECT_FALSE(cv::IntRectsOverlap(&a, &far));
  cv::IntRect i = a;
  // The larger low edge and the smaller high edge are kept: x1 = max(0, 11) = 11 and x2 = min(10,
  // 12) = 10. The inverted pair is how a caller can tell that nothing is shared.
  cv::IntersectIntRect(&i, &far);
  EXPECT_TRUE(cv::IsIntRectEmpty(&i));  // not normalised: x1 > x2
  EXPECT_EQ(i.x1, 11);
  cv::IntRect inner{2, 2, 3, 3};
  EXPECT_TRUE(cv::IsIntRectInside(&inner, &a));
  EXPECT_FALSE(cv::IsIntRectInside(&a, &inner));
  cv::IntPoint edge{10, 0};
  EXPECT_TRUE(cv::IsPointInIntRect(&edge, &a));
  cv::DblRect da{0, 0, 1, 1}, db{0.5, -1, 2, 0.5};
  // This leaves da as {0.5, 0, 1, 0.5}, which the point checks below rely on.
  cv::IntersectDblRect(&da, &db);
  EXPECT_EQ(da.x1, 0.5);
  EXPECT_EQ(da.y2, 0.5);
  // A comparison with NaN is false, so the containment test has to treat such a point as outside
  // even though its y lies in range.
  cv::DblPoint nan{NAN, 0.5};
  EXPECT_FALSE(cv::IsPointInDblRect(&nan, &da));
  cv::DblPoint out{5, -5};
  cv::ClampPointToDblRect(&out, &da);
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.y, 0);
  cv::IntRect zero{0, 0, 0, 0};
  EXPECT_TRUE(cv::IsIntRectZero(&zero));
  cv::IntRect n{5, 6, 1, 2};
  cv::NormalizeIntRect(&n);
  ExpectRect(n, 1, 2, 5, 6);
}

TEST(Rects, SaturationAndClamping) {
  // x2 lies 7 below the 32-bit limit, so adding 100 must stop at the limit instead of wrapping
  // negative. x1 moves down and needs no such stop.
  cv::IntRect r{0x7ffffff0, 0, 0x7ffffff8, 0};
  cv::InflateIntRect(&r, 100, 100);
  EXPECT_EQ(r.x2, INT32_MAX);
  EXPECT_EQ(r.x1, 0x7ffffff0 - 100);
  cv::IntRect c{0x7ffffff0, 0, 0x7ffffff8, 0};
  cv::InflateIntRectClamped(&c, 100, 100);
  EXPECT_EQ(c.x2, 1000000000);
  cv::IntRect neg{0, 0, 10, 10};
  cv::InflateIntRect(&neg, INT32_MIN, 0);  // a negative inflate that cannot be negated
  EXPECT_LE(neg.x1, neg.x2);
  // Moving a rectangle holds it to the coordinate limit of 1000000000: 999999995 + 100 would be
  // 1000000095. The plain point offset below stops only at the integer limit.
  cv::IntRect off{999999990, 0, 999999995, 1};
  cv::OffsetIntRect(&off, 100, 0);
  EXPECT_EQ(off.x2, 1000000000);
  cv::IntPoint pts[2] = {{INT32_MAX - 1, 0}, {5, 5}};
  cv::OffsetIntPoints(pts, 2, 10, -10);
  EXPECT_EQ(pts[0].x, INT32_MAX);
  EXPECT_EQ(pts[1].y, -5);
  // Even an offset of zero brings points into the coordinate range, so the INT32_MAX left by the
  // call before becomes 1000000000.
  cv::OffsetIntPointsClamped(pts, 2, 0, 0);
  EXPECT_EQ(pts[0].x, 1000000000);
  cv::IntPoint centre{0, 0};
  cv::IntRect around;
  // The sign of a half size is dropped: -3 gives y from -3 to 3, not an inverted rectangle.
  cv::IntRectAroundPoint(&centre, &around, 5, -3);
  ExpectRect(around, -5, -3, 5, 3);
}

TEST(Rects, Midpoints) {
  // The sum of the two x values does not fit in 32 bits, so the midpoint cannot be taken as a
  // plain (a + b) / 2. For y, (-3 + 4) / 2 = 0.5 becomes 0.
  cv::IntPoint a{INT32_MAX, -3}, b{INT32_MAX - 2, 4}, m;
  cv::MidpointIntSafe(&a, &b, &m);
  EXPECT_EQ(m.x, INT32_MAX - 1);
  EXPECT_EQ(m.y, 0);
  cv::MidpointInt(&a, &b, &m);  // no overflow either
  EXPECT_EQ(m.x, INT32_MAX - 1);
  cv::IntPoint c{-3, 0}, d{0, 0};
  cv::MidpointInt(&c, &d, &m);
  EXPECT_EQ(m.x, -1);  // truncation toward zero
  cv::IntRect r{-10, -10, 20, 30};
  cv::IntRectCenterSafe(&r, &m);
  EXPECT_EQ(m.x, 5);
  EXPECT_EQ(m.y, 10);
  std::int32_t w, h;
  cv::IntRect e;
  cv::SetEmptyIntRect(&e);
  cv::IntRectSize(&e, &w, &h);
  EXPECT_EQ(w, INT32_MIN);  // held at the limit rather than wrapping
  cv::IntRectSize(&r, &w, &h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 40);
  cv::IntPoint poly[4];
  // The corners run down the x1 side first: index 1 is (x1, y2) and index 3 is (x2, y1). Code that
  // draws or walks the outline depends on this order.
  cv::IntRectToPolygon(&r, poly);
  EXPECT_EQ(poly[1].x, -10);
  EXPECT_EQ(poly[1].y, 30);
  EXPECT_EQ(poly[3].x, 20);
  EXPECT_EQ(poly[3].y, -10);
}

TEST(Rects, ConversionsToTheGridAndTheDevice) {
  cv::DblPoint src[3] = {{1e9, -2.5}, {1e12, -1e12}, {NAN, 2.4}};
  cv::IntPoint dst[3];
  // The last argument picks the device range: 0 stops at 12000 and 1 at 16777216. Halves round
  // away from zero, so -2.5 becomes -3.
  cv::DblPointsToDevice(src, dst, 1, 0);
  EXPECT_EQ(dst[0].x, 12000);
  EXPECT_EQ(dst[0].y, -3);
  cv::DblPointsToDevice(src, dst, 1, 1);
  EXPECT_EQ(dst[0].x, 16777216);
  cv::DblPointsToInt(src, dst, 3);
  EXPECT_EQ(dst[1].x, 1000000000);
  EXPECT_EQ(dst[1].y, -1000000000);
  EXPECT_EQ(dst[2].y, 2);
  // The switch is global and widens range 0 to the limit of range 1. It has to be turned off
  // again, because the checks below and the next test expect 12000.
  cv::SetWideDeviceCoordinates(true);
  cv::DblPointsToDevice(src, dst, 1, 0);
  EXPECT_EQ(dst[0].x, 16777216);
  cv::SetWideDeviceCoordinates(false);
  // The y edges are given inverted and stay so: 0.5 rounds to 1 and -0.5 to -1. The narrow device
  // range is not symmetric, running from -4000 to 12000.
  cv::DblRect dr{-1e9, 0.5, 1e9, -0.5};
  cv::IntRect ir;
  cv::DblRectToDevice(&dr, &ir, 0);
  ExpectRect(ir, -4000, 1, 12000, -1);
  cv::DblRectToIntRect(&dr, &ir);
  ExpectRect(ir, -1000000000, 1, 1000000000, -1);
  cv::IntRect wide{-20000000, 0, 20000000, 5};
  cv::ClampIntRectToDevice(&wide, &ir, 1);
  ExpectRect(ir, -16777217, 0, 16777216, 5);
  // The result is a minus b, worked in double: 3 - (-2147483648) = 2147483651, which a 32-bit
  // subtraction could not hold.
  cv::IntPoint a{3, -4}, b{INT32_MIN, 0};
  cv::DblPoint v;
  cv::IntVectorToDbl(&a, &b, &v);
  EXPECT_EQ(v.x, 3.0 + 2147483648.0);
}

TEST(Rects, ClampPointsDropsRepeats) {
  // The first two points differ only beyond the device limit. Both clamp to (12000, 0), so the
  // second is dropped and (5, 5) moves up to index 1.
  cv::IntPoint src[3] = {{20000, 0}, {30000, 0}, {5, 5}};
  cv::IntPoint dst[3];
  int count = 0;
  cv::ClampIntPointsToDevice(src, dst, 3, &count, 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(dst[0].x, 12000);
  EXPECT_EQ(dst[1].x, 5);
  cv::ClampIntPointsToDevice(src, dst, 3, nullptr, 0);  // without a count: all written
  EXPECT_EQ(dst[1].x, 12000);
  EXPECT_EQ(dst[2].x, 5);
}

TEST(Rects, SegmentIntersection) {
  // The output point is compared only for a hit. In the last case the lines y = x and y = 3 - x
  // meet at (1.5, 1.5), past the end of both segments.
  struct Case {
    cv::DblPoint p1, p2, q1, q2;
    int hit;
    double x, y;
  } cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 1, 1},
      {{0, 0}, {1, 1}, {1, 1}, {2, 0}, 1, 1, 1},   // shared end point
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 0, 0, 0},   // parallel
      {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 0, 0, 0},   // collinear counts as parallel
      {{0, 0}, {1, 1}, {3, 0}, {2, 1}, 0, 0, 0},   // lines cross beyond the ends
  };
  for (const Case &c : cases) {
    cv::DblPoint out{-9, -9};
    EXPECT_EQ(cv::IntersectSegments(&c.p1, &c.p2, &c.q1, &c.q2, &out), c.hit);
    if (c.hit) {
      EXPECT_DOUBLE_EQ(out.x, c.x);
      EXPECT_DOUBLE_EQ(out.y, c.y);
    }
  }
  cv::DblPoint u{1, 2}, w{3, 4};
  EXPECT_EQ(cv::DotProduct(&u, &w), 11);
}

// The tolerance is a few units in the last place of a double: 0.1 + 0.2 misses 0.3 by one such
// unit and passes, while a difference of 1e-7 at 1.0 fails. The digits form loosens this, so with
// 0 digits 0.04 passes and 0.3 does not.
TEST(Rects, NearlyEqual) {
  EXPECT_TRUE(cv::NearlyEqual(0.1 + 0.2, 0.3));
  EXPECT_FALSE(cv::NearlyEqual(1.0, 1.0000001));
  EXPECT_TRUE(cv::NearlyEqual(123456.789012345678, 123456.789012345600));
  EXPECT_FALSE(cv::NearlyEqual(0.0, 1e-300));  // different exponents
  EXPECT_TRUE(cv::NearlyEqual(-2.5, -2.5));
  EXPECT_FALSE(cv::NearlyEqual(NAN, NAN));
  EXPECT_TRUE(cv::NearlyEqualDigits(1.0, 1.04, 0));
  EXPECT_FALSE(cv::NearlyEqualDigits(1.0, 1.3, 0));
  EXPECT_TRUE(cv::NearlyEqualDigits(1.0, 1.0000001, 5));
}

TEST(Rects, FrameworkRectangles) {
  cv::ShortRect s;
  cv::SetEmptyShortRect(&s);
  EXPECT_EQ(s.x1, 32767);
  EXPECT_EQ(s.x2, -32768);
  // Only the low 16 bits of each value are kept and read as signed: 0x1ffff becomes 0xffff, which
  // is -1, and 0x8000 becomes -32768. Widening to 32 bits keeps those signs.
  cv::ShortRect raw = cv::MakeShortRect(0x1ffff, 5, 0x8000, 7);
  cv::IntRect r;
  cv::ShortRectToIntRect(&raw, &r);
  ExpectRect(r, -1, 5, -32768, 7);
}

}  // namespace
