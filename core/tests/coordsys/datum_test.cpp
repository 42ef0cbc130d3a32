// Datum tables, lookups, recognisers and the parameter transformations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"

namespace {

// The block holds only the number of its ellipsoid; the shift functions also want the constants,
// which are looked up here.
void Ellipsoid(const cv::DatumBlock &d, cv::EllipsoidConstants *e) { cv::GetEllipsoid(d.ellipsoid, e); }

// Takes datum numbers, builds both blocks with their ellipsoid constants, and sends one point
// through ShiftDatumPoints, the entry that asks the grid hook before using the parameters.
void Shift(int from, int to, const cv::DblPoint &in, cv::DblPoint *out) {
  cv::DatumBlock a, b;
  cv::GetDatumParams(from, &a);
  cv::GetDatumParams(to, &b);
  cv::EllipsoidConstants ea, eb;
  Ellipsoid(a, &ea);
  Ellipsoid(b, &eb);
  cv::ShiftDatumPoints(&in, &a, &ea, out, &b, &eb, 1);
}

TEST(Datums, LookupsAndNumbers) {
  cv::DatumBlock a, b;
  cv::GetDatumParams(33, &a);
  cv::GetDatumParams(74, &b);
  EXPECT_EQ(a.datumNumber, 33);
  EXPECT_EQ(b.datumNumber, 74);
  EXPECT_TRUE(cv::DatumBlocksEqual(&a, &b));
  // With its own number cleared, the block can be found only by its parameters. Datums 33 and 74
  // share them, so the search answers 33 and not the 74 the block came from.
  b.datumNumber = 0;
  int n = -1;
  EXPECT_TRUE(cv::FindDatumNumber(&b, &n));
  EXPECT_EQ(n, 33);
  // Asking for 999 gives ellipsoid 28 without a shift, and the block carries the number 0, not
  // 999.
  cv::GetDatumParams(999, &a);
  EXPECT_EQ(a.ellipsoid, 28);
  EXPECT_EQ(a.datumNumber, 0);
  EXPECT_EQ(a.dX, 0);
  cv::GetDatumParams(104, &b);
  // The number 9999 is accepted for this block although it was fetched as 104, while 5000 is
  // refused.
  EXPECT_TRUE(cv::DatumNumberMatches(9999, &b));
  EXPECT_FALSE(cv::DatumNumberMatches(5000, &b));
  cv::GetDatumParams(1003, &a);
  EXPECT_EQ(a.ellipsoid, 10);
  EXPECT_DOUBLE_EQ(a.rZ, 0.952236);
  EXPECT_DOUBLE_EQ(a.scale, 5.66);
  a.dX += 0.5;  // given by its parameters: no number matches
  EXPECT_FALSE(cv::FindDatumNumber(&a, &n));
}

// A block whose own number matches its parameters keeps that number, though an earlier
// number has the same parameters (datums 33, 74 and 115 are all GRS 80 with no shift);
// otherwise the first matching number in table order.
TEST(Datums, FindDatumNumberPrefersTheBlocksOwnNumber) {
  struct Case {
    int paramsOf, ownNumber, found;
  } cases[] = {
      {74, 74, 74}, {115, 115, 115}, {33, 33, 33},  // own number kept
      {74, 0, 33},                                   // cleared: first in order
      {74, 5000, 33},                                // unknown own number
      {1003, 74, 1003},                              // own number of other parameters
      {104, 999, 999},                               // 999 is the WGS 84 zero block
  };
  for (const Case &c : cases) {
    cv::DatumBlock b;
    cv::GetDatumParams(c.paramsOf, &b);
    // Only the number changes; the parameters stay those of paramsOf. A block of 1003 labelled 74
    // does not fit datum 74, so the label is dropped and the search finds 1003.
    b.datumNumber = static_cast<std::uint16_t>(c.ownNumber);
    // Starts at a value no case expects, so a search that reports success without writing a number
    // fails the comparison below.
    int n = -1;
    EXPECT_TRUE(cv::FindDatumNumber(&b, &n)) << c.paramsOf << " as " << c.ownNumber;
    EXPECT_EQ(n, c.found) << c.paramsOf << " as " << c.ownNumber;
  }
}

TEST(Datums, Ellipsoids) {
  cv::EllipsoidConstants e;
  // Ellipsoid 12 is a sphere, so its flattening and squared eccentricity must be exactly zero, not
  // merely small.
  cv::GetEllipsoid(12, &e);
  EXPECT_EQ(e.f, 0);
  EXPECT_EQ(e.e2, 0);
  EXPECT_EQ(e.a, 6370997);
  cv::EllipsoidConstants w, big;
  cv::GetEllipsoid(28, &w);
  // Number 200 must give the same constants as ellipsoid 28, byte for byte.
  cv::GetEllipsoid(200, &big);
  EXPECT_EQ(std::memcmp(&w, &big, sizeof w), 0);
  EXPECT_NEAR(w.e2, 0.00669437999014, 1e-14);
}

TEST(Datums, Recognisers) {
  // Each row pairs a datum with a recogniser that must accept it. Datum 77 stands twice because it
  // is both a Hawaiian datum and a NADCON source.
  struct Case {
    int datum;
    bool (*test)(const cv::DatumBlock *);
  } cases[] = {
      {77, cv::IsNadconHawaiiDatum}, {77, cv::IsNadconSourceDatum}, {20, cv::IsNadconSourceDatum},
      {62, cv::IsNadconSourceDatum}, {73, cv::IsNadconSourceDatum}, {33, cv::IsGrs80ZeroDatum},
      {115, cv::IsGrs80ZeroDatum},  {152, cv::IsGeocentricDatum},  {104, cv::IsWgs84ZeroDatum},
      {150, cv::IsGeocentricDatum}, {42, cv::IsIrishGridDatum},    {97, cv::IsJgdSourceDatum},
      {1015, cv::IsJgdSourceDatum}, {107, cv::IsGr3dfSourceDatum}, {1002, cv::IsGr3dfSourceDatum},
  };
  for (const auto &c : cases) {
    cv::DatumBlock d;
    cv::GetDatumParams(c.datum, &d);
    EXPECT_TRUE(c.test(&d)) << c.datum;
  }
  cv::DatumBlock d;
  cv::GetDatumParams(74, &d);
  EXPECT_FALSE(cv::IsWgs84ZeroDatum(&d));
  EXPECT_FALSE(cv::IsNadconSourceDatum(&d));
  // Datum 1015 passes IsJgdSourceDatum in the table above but must fail the exact variant, so the
  // two recognisers are not interchangeable.
  cv::GetDatumParams(1015, &d);
  EXPECT_FALSE(cv::IsJgdSourceDatumExact(&d));
}

TEST(Datums, EqualParametersLeavePointsUnchanged) {
  cv::DblPoint in = {12.5, 47.25}, out;
  Shift(33, 74, in, &out);
  // Exact equality is intended: between datums with equal parameters, even the rounding error of a
  // needless calculation would fail here.
  EXPECT_EQ(out.x, in.x);
  EXPECT_EQ(out.y, in.y);
}

TEST(Datums, PrimeMeridianMovesLongitudes) {
  cv::DblPoint in = {2.0, 48.0}, out;
  // The two datums count longitude from different meridians, so the whole effect is a constant
  // added to x, and the latitude stays put.
  Shift(1002, 107, in, &out);
  EXPECT_NEAR(out.x, 2.0 + 2.337229166667, 1e-12);
  EXPECT_NEAR(out.y, 48.0, 1e-12);
}

TEST(Datums, DomainAndPoles) {
  cv::DblPoint out;
  // Longitude 400 is held at the limit of 360 and not wrapped to 40, and the latitude comes back
  // unshifted.
  Shift(62, 104, {400, 10}, &out);
  EXPECT_EQ(out.x, 360);
  EXPECT_EQ(out.y, 10);
  // A point exactly on the pole comes back unchanged, longitude included.
  Shift(62, 104, {-100, 90}, &out);
  EXPECT_EQ(out.y, 90);
  EXPECT_EQ(out.x, -100);
  // Near the pole the shift is evaluated at 89.9 degrees.
  cv::DblPoint a, b;
  Shift(62, 104, {-100, 89.95}, &a);
  Shift(62, 104, {-100, 89.9}, &b);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST(Datums, BursaWolfKeepsTheSideOfTheAntimeridian) {
  cv::DatumBlock src, dst;
  cv::GetDatumParams(104, &dst);
  src = dst;
  src.datumNumber = 9999;
  src.dY = -100;      // pushes points at longitude 180 eastwards
  src.scale = 1e-6;   // a scale difference keeps it out of the Molodensky shortcut
  cv::EllipsoidConstants e;
  cv::GetEllipsoid(28, &e);
  cv::DblPoint in = {179.9999, 10}, out;
  // At latitude 10, a hundred metres is about 0.0009 degrees of longitude, so 179.9999 becomes
  // roughly 180.0008. It must stay there and not jump to -179.9992, which would tear apart a shape
  // lying across the antimeridian.
  cv::BursaWolfShift(&in, &src, &e, &out, &dst, &e, 1);
  EXPECT_GT(out.x, 180.0);
  EXPECT_LT(out.x, 180.01);
  in.x = -179.9999;
  src.dY = 100;
  cv::BursaWolfShift(&in, &src, &e, &out, &dst, &e, 1);
  EXPECT_LT(out.x, -180.0);
  EXPECT_GT(out.x, -180.01);
}

TEST(Datums, AbridgedFormulaWhenTheMethodIsZero) {
  cv::DblPoint in = {-100, 40}, full, abridged;
  Shift(62, 104, in, &full);
  // The method is a global setting, so it has to go back to 1 before other tests shift points.
  cv::SetDatumTransformMethod(0);
  Shift(62, 104, in, &abridged);
  cv::SetDatumTransformMethod(1);
  EXPECT_NE(full.x, abridged.x);
  EXPECT_NEAR(full.x, abridged.x, 2e-5);  // within a couple of metres
  EXPECT_NEAR(full.y, abridged.y, 2e-5);
  EXPECT_EQ(cv::GetDatumTransformMethod(), 1);
}

// Global because the hook is a plain function pointer with no argument through which a counter
// could be passed.
int g_hookCalls = 0;
int EastOfZeroHook(const cv::DblPoint *in, const cv::DatumBlock *, const cv::EllipsoidConstants *, cv::DblPoint *out,
                   const cv::DatumBlock *, const cv::EllipsoidConstants *) {
  g_hookCalls++;
  // Returning 0 declines the point and leaves the output unwritten; ShiftDatumPoints then falls
  // back on the parameters for that point alone.
  if (in->x < 0) return 0;
  out->x = in->x + 1;
  out->y = in->y;
  return 1;
}

TEST(Datums, GridHookIsOfferedEveryPointFirst) {
  cv::SetDatumGridShiftHook(EastOfZeroHook);
  cv::DblPoint in[2] = {{5, 50}, {-5, 50}}, out[2], param;
  cv::DatumBlock a, b;
  cv::GetDatumParams(28, &a);
  cv::GetDatumParams(104, &b);
  cv::EllipsoidConstants ea, eb;
  cv::GetEllipsoid(a.ellipsoid, &ea);
  cv::GetEllipsoid(b.ellipsoid, &eb);
  cv::ShiftDatumPoints(in, &a, &ea, out, &b, &eb, 2);
  // The hook applies to the whole process; left in place, it would add a degree to eastern points
  // in later tests.
  cv::SetDatumGridShiftHook(cv::DatumGridShift);   // the grids the core installed, back
  EXPECT_EQ(g_hookCalls, 2);
  EXPECT_EQ(out[0].x, 6);
  // The declined point must equal the pure parameter result exactly, which shows that the fallback
  // is decided point by point.
  cv::ShiftDatumByParameters(&in[1], &a, &ea, &param, &b, &eb, 1);
  EXPECT_EQ(out[1].x, param.x);
}

TEST(Datums, RectangleHoldsTheShiftedCorners) {
  cv::DatumBlock a, b;
  cv::GetDatumParams(62, &a);
  cv::GetDatumParams(104, &b);
  cv::EllipsoidConstants ea, eb;
  cv::GetEllipsoid(a.ellipsoid, &ea);
  cv::GetEllipsoid(b.ellipsoid, &eb);
  cv::DblRect in = {-110, 30, -90, 45}, out;
  cv::ShiftDatumRect(&in, &a, &ea, &out, &b, &eb);
  // The upper left corner tests two sides at once: its shifted x may not lie left of x1, nor its
  // shifted y above y2.
  cv::DblPoint c = {-110, 45}, s;
  cv::ShiftDatumPoints(&c, &a, &ea, &s, &b, &eb, 1);
  EXPECT_LE(out.x1, s.x);
  EXPECT_GE(out.y2, s.y);
  EXPECT_NEAR(out.x2 - out.x1, 20, 0.01);
}

}  // namespace
