// The conversion pipeline of one record: rounding and clamping at the integer end, the
// scale clamp, affine stages and the datum stage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

// Gives the tests a record in which one coordinate unit is one grid unit with no offset, so a
// value such as 2.5 reaches the rounding step unchanged and the expected integers can be read off
// the input.
cv::CoordSys UnitNonEarth() {
  cv::CoordSys cs;
  cv::SetUnitNonEarthCoordSys(&cs);
  return cs;
}

// The grid runs from -1000000000 to 1000000000 on both axes. The limit has to be applied while the
// value is still a double: 2e9 would fit in 32 bits, but 1e60 and -1e12 would not.
TEST(CoordConversions, IntegerEndRoundsHalfAwayAndClampsToTheGrid) {
  cv::CoordSys cs = UnitNonEarth();
  // Rounding is symmetric about zero: -2.5 gives -3 and -0.5 gives -1, where adding a half and
  // taking the floor would give -2 and 0. 0.49999 sits just below the turn and gives 0.
  cv::DblPoint c[6] = {{2.5, -2.5}, {1e9, -1e9}, {2e9, -2e9}, {1e-60, 1e60}, {0.49999, -0.5}, {-1e12, 3}};
  cv::IntPoint ip[6];
  cv::CoordsToIntPoints(c, ip, &cs, 6);
  EXPECT_EQ(ip[0].x, 3);
  EXPECT_EQ(ip[0].y, -3);
  EXPECT_EQ(ip[1].x, 1000000000);
  EXPECT_EQ(ip[2].x, 1000000000);
  EXPECT_EQ(ip[2].y, -1000000000);
  EXPECT_EQ(ip[3].x, 0);
  EXPECT_EQ(ip[3].y, 1000000000);
  EXPECT_EQ(ip[4].x, 0);
  EXPECT_EQ(ip[4].y, -1);
  EXPECT_EQ(ip[5].x, -1000000000);
  // Scaling without the integer step has far wider limits: 1e60 is cut to 1e50 and 1e-60 becomes
  // exactly 0. Source and target are one array, so the call has to work in place.
  cv::DblPoint d[1] = {{1e60, 1e-60}};
  cv::ScaleToInternal(d, d, &cs, 1);
  EXPECT_EQ(d[0].x, 1e50);
  EXPECT_EQ(d[0].y, 0);
}

TEST(CoordConversions, ProjectionBoundsUpperEdgeIsTheGridEdge) {
  const double p[6] = {-96, 23, 29.5, 45.5, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(74, cv::kUnitMeter, p);
  cv::CoordSys cs;
  // 1e7 metres either way on a grid of 1e9 either way is 100 units per metre, so the edge lands on
  // 1000000000 exactly. 3e7 would scale to 3e9, more than 32 bits hold, and has to stop at the
  // same edge.
  cv::DblRect b = {-1e7, -1e7, 1e7, 1e7};
  cv::MakeCoordSysBounded(&cs, 9, &params, &b);
  cv::DblPoint c[2] = {{1e7, 1e7}, {3e7, 3e7}};
  cv::IntPoint ip[2];
  cv::CoordsToIntPoints(c, ip, &cs, 2);
  EXPECT_EQ(ip[0].x, 1000000000);
  EXPECT_EQ(ip[1].x, 1000000000);
  EXPECT_EQ(ip[1].y, 1000000000);
}

// The doubles are compared exactly, because an affine stage that is absent may not add even a
// rounding error.
TEST(CoordConversions, WithoutAffinesCoordsEqualPreAffine) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::IntPoint ip[3] = {{123456, -98765}, {-1000000000, 1000000000}, {0, 0}};
  cv::DblPoint a[3], b[3];
  cv::IntPointsToCoords(ip, a, &cs, 3);
  cv::IntPointsToCoordsBase(ip, b, &cs, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
  }
}

TEST(CoordConversions, AffineRectangleIsTheBoundOfTheRotatedCorners) {
  cv::CoordSys cs = UnitNonEarth();
  double s = std::sqrt(0.5);
  // The first six coefficients are the forward affine, x' = s*x - s*y and y' = s*x + s*y, a turn
  // by 45 degrees; the last six are its inverse.
  double aff[12] = {s, -s, 0, s, s, 0, s, s, 0, -s, s, 0};
  cv::SetCoordSysAffine(&cs, aff, 0);
  // Two opposite corners are not enough: (0, 0) and (10, 10) map to (0, 0) and (0, 20s), a
  // rectangle of no width. The extent in x comes from (0, 10) at -10s and (10, 0) at 10s.
  cv::DblRect in = {0, 0, 10, 10}, out;
  cv::ApplyAffineToRect(&in, &out, &cs);
  EXPECT_NEAR(out.x1, -10 * s, 1e-12);
  EXPECT_NEAR(out.x2, 10 * s, 1e-12);
  EXPECT_NEAR(out.y1, 0, 1e-12);
  EXPECT_NEAR(out.y2, 20 * s, 1e-12);
  // A point goes through the record affine and back.
  cv::DblPoint p = {3, 4}, q, r;
  // With s*s = 0.5, (3, 4) goes to (-s, 7s), and the inverse gives -0.5 + 3.5 = 3 and 0.5 + 3.5 =
  // 4.
  cv::ApplyAffine(&p, &q, &cs, 1);
  cv::ApplyInverseAffine(&q, &r, &cs, 1);
  EXPECT_NEAR(r.x, 3, 1e-12);
  EXPECT_NEAR(r.y, 4, 1e-12);
}

TEST(CoordConversions, SystemAffineSitsBetweenProjectionAndCoordinates) {
  const double p[6] = {9, 0, 0.9996, 500000, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(104, cv::kUnitMeter, p);
  double fwd[6] = {2, 0, 100, 0, 2, -50};
  params.affineFlags = 1;
  // This unit only names what the final coordinates are in; the coefficients do all the scaling.
  // The result below is 2 * proj.x + 100 with no division by 1000, although the unit is metre
  // before the affine and kilometre after it.
  params.affineUnits = cv::kUnitKilometer;
  for (int i = 0; i < 6; i++) params.affine[i] = fwd[i];
  // The inverse, here x/2 - 50 and y/2 + 25, is derived before the record is built from the
  // parameters; the way back from coordinates to degrees depends on it.
  ASSERT_EQ(cv::InvertAffineCoefficients(params.affine, params.inverseAffine), 1);
  cv::CoordSys cs;
  cv::MakeCoordSys(&cs, 8, &params);
  EXPECT_EQ(cv::CoordSysUnits(&cs), cv::kUnitKilometer);
  EXPECT_EQ(cv::CoordSysBaseUnits(&cs), cv::kUnitMeter);
  cv::DblPoint g = {10, 50}, proj, coord, back;
  cv::ProjectPoints(&g, &proj, &cs, 1);
  cv::GeographicToCoords(&g, &coord, &cs, 1);
  EXPECT_DOUBLE_EQ(coord.x, 2 * proj.x + 100);
  EXPECT_DOUBLE_EQ(coord.y, 2 * proj.y - 50);
  cv::CoordsToGeographic(&coord, &back, &cs, 1);
  EXPECT_NEAR(back.x, 10, 1e-8);
  EXPECT_NEAR(back.y, 50, 1e-8);
}

TEST(CoordConversions, DatumStage) {
  cv::CoordSys wgs;
  cv::CoordSysParams pw = cvtest::ParamsOnDatum(104, cv::kUnitMeter, nullptr);
  cv::MakeCoordSysScaled(&wgs, 1, &pw, 1e6, 1e6, 0, 0);
  cv::DatumBlock nad27, none;
  cv::GetDatumParams(62, &nad27);
  cv::ClearDatumBlock(&none);
  none.ellipsoid = cv::kNoDatumEllipsoid;
  cv::DblPoint g = {-100, 40}, shifted, direct;
  // The datum passed in belongs to the incoming points, and the record's own datum is the target.
  // The expected value comes from calling the shift directly with both datums and both ellipsoids.
  cv::GeographicToCoordsDatum(&g, &shifted, &wgs, 1, &nad27);
  cv::EllipsoidConstants e27;
  cv::GetEllipsoid(nad27.ellipsoid, &e27);
  cv::ShiftDatumPoints(&g, &nad27, &e27, &direct, &wgs.params.datum, &wgs.ellipsoid, 1);
  EXPECT_EQ(shifted.x, direct.x);
  EXPECT_EQ(shifted.y, direct.y);
  // The two equalities above would also hold if neither path shifted anything; this rules that
  // out.
  EXPECT_NE(shifted.x, g.x);
  // Ellipsoid 29 marks a point without datum: no shift.
  cv::IntPoint a, b;
  // At 1e6 units per degree the unshifted point is (-100000000, 40000000), whether the no-datum
  // block or a null pointer is passed.
  cv::GeographicToIntPoints(&g, &a, &wgs, 1, &none);
  cv::GeographicToIntPoints(&g, &b, &wgs, 1, nullptr);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  // A NonEarth record reports a cleared block with ellipsoid 29.
  cv::CoordSys ne = UnitNonEarth();
  cv::DatumBlock out;
  // Starts from another ellipsoid, so the check below shows that the call wrote the block and did
  // not just leave it alone.
  out.ellipsoid = 3;
  cv::DblPoint q;
  cv::PreAffineToGeographicDatum(&g, &q, &ne, 1, &out);
  EXPECT_EQ(out.ellipsoid, cv::kNoDatumEllipsoid);
  EXPECT_EQ(out.dX, 0);
  // The record's own datum comes back with a geographic conversion.
  cv::IntPointsToGeographic(&a, &q, &wgs, 1, &out);
  EXPECT_TRUE(cv::DatumBlocksEqual(&out, &wgs.params.datum));
}

TEST(CoordConversions, SnappedCoordinatesAreWhatTheGridHolds) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  // The expected values are whole millionths of a degree: 10123456.789 rounds to 10123457 and
  // 20987654.32 to 20987654 before they are scaled back.
  cv::DblPoint g = {10.12345678912, 20.98765432198}, s;
  cv::GeographicToSnappedCoords(&g, &s, &cs, 1, nullptr);
  EXPECT_DOUBLE_EQ(s.x, 10.123457);
  EXPECT_DOUBLE_EQ(s.y, 20.987654);
}

TEST(CoordConversions, RectanglesThroughAProjection) {
  const double p[6] = {0, 0, 1, 0, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(104, cv::kUnitMeter, p);
  cv::CoordSys cs;
  cv::DblRect b = {-2e7, -2e7, 2e7, 2e7};
  cv::MakeCoordSysBounded(&cs, 8, &params, &b);
  // Away from the central meridian at 0 the parallels bend towards the pole, so the southern edge
  // is lowest in its middle and not at a corner. Bounding the corners alone would cut that part
  // off.
  cv::DblRect geo = {-10, 40, 10, 60};
  cv::IntRect ir;
  cv::GeographicRectToIntRect(&geo, &ir, &cs, nullptr);
  cv::DblRect back;
  // Bounding twice can enlarge the area, so the checks are one-sided. The slack of 1e-6 degree is
  // about 0.1 metre, a few units on a grid of 50 units per metre.
  cv::IntRectToGeographic(&ir, &back, &cs, nullptr);
  // The projected rectangle holds the whole figure, so its inverse holds the input.
  EXPECT_LE(back.x1, -10 + 1e-6);
  EXPECT_GE(back.x2, 10 - 1e-6);
  EXPECT_LE(back.y1, 40 + 1e-6);
  EXPECT_GE(back.y2, 60 - 1e-6);
}

}  // namespace

namespace {

// The unit conversions of the foundation reach projections through this layer.
TEST(CoordConversions, UnitConversionsGoThroughTheProjection) {
  const double p[6] = {9, 0, 0.9996, 500000, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(104, cv::kUnitMeter, p);
  cv::CoordSys cs;
  cv::MakeCoordSysScaled(&cs, 8, &params, 1, 1, 0, 0);
  cv::DblPoint g = {9, 0}, m, km, back;
  // The target point and its unit come first, the source point and its unit after them. Longitude
  // 9 is the central meridian and latitude 0 the origin, so only the false easting of 500000
  // metres remains.
  ASSERT_EQ(cv::ConvertPointBetweenUnits(&m, cv::kUnitMeter, &g, cv::kUnitDegree, &cs), 1);
  EXPECT_NEAR(m.x, 500000, 1e-6);
  EXPECT_NEAR(m.y, 0, 1e-6);
  cv::ConvertPointBetweenUnits(&km, cv::kUnitKilometer, &g, cv::kUnitDegree, &cs);
  EXPECT_NEAR(km.x, 500, 1e-9);
  // Kilometres have to become the metres of the projection before it is inverted: 500 turns into
  // 500000, and that into longitude 9.
  cv::ConvertPointBetweenUnits(&back, cv::kUnitDegree, &km, cv::kUnitKilometer, &cs);
  EXPECT_NEAR(back.x, 9, 1e-12);
  EXPECT_NEAR(back.y, 0, 1e-12);
}

}  // namespace

namespace {
namespace coord_conversions_on_grid {

// A point of one system as a coordinate on another's grid in one step is the three steps
// it stands for, to the bit: with and without the record affines, on grids finer and
// coarser than the point's, at the grid's edges.
TEST(CoordConversions, OneStepToAnotherGridIsTheThreeSteps) {
  cv::CoordSys plain;
  cv::SetDefaultLongLat(&plain);
  const cv::CoordSysParams params = plain.params;
  cv::CoordSys narrow, wide, turned;
  // Unlike bounds give unlike scales and offsets: 30 degrees across the grid is far finer than
  // 2000, and the narrow bounds centre on (5, 5) instead of the origin.
  const cv::DblRect narrowBounds = {-10, -5, 20, 15}, wideBounds = {-1000, -1000, 1000, 1000};
  cv::MakeCoordSysBounded(&narrow, 1, &params, &narrowBounds);
  cv::MakeCoordSysBounded(&wide, 1, &params, &wideBounds);
  turned = narrow;
  // A turn with cosine 0.8 and sine 0.6, then a shift by (3, -2). The inverse shift is -0.8*3 +
  // 0.6*2 = -1.2 and 0.6*3 + 0.8*2 = 3.4.
  const double forward[6] = {0.8, -0.6, 3, 0.6, 0.8, -2}, inverse[6] = {0.8, 0.6, -1.2, -0.6, 0.8, 3.4};
  for (int i = 0; i < 6; ++i) {
    turned.recordAffine[i] = forward[i];
    turned.recordAffine[6 + i] = inverse[i];
  }
  // The coefficients were written straight into the record, so the flag that marks it as having an
  // affine has to be set by hand.
  turned.flags |= cv::kCsHasRecordAffine;
  const cv::CoordSys *systems[] = {&plain, &narrow, &wide, &turned};
  // The corner of the wide grid lies far outside the narrow one, so the single step has to
  // reproduce the clamp as well as the rounding.
  const cv::IntPoint points[] = {{0, 0},          {123456789, -98765432}, {-1000000000, 1000000000},
                                 {7, -3},         {999999999, 1},         {-555555555, -444444444}};
  for (const cv::CoordSys *from : systems) {
    for (const cv::CoordSys *grid : systems) {
      for (const cv::IntPoint &p : points) {
        cv::DblPoint expected, got;
        // The long way: out of the first grid, onto the integers of the second, and out again. The
        // rounding in the middle moves the coordinate, so a short cut that went straight from one
        // system to the other would differ.
        cv::IntPointsToCoords(&p, &expected, from, 1);
        cv::IntPoint onGrid;
        cv::CoordsToIntPoints(&expected, &onGrid, grid, 1);
        cv::IntPointsToCoords(&onGrid, &expected, grid, 1);
        cv::IntPointToCoordsOnGrid(&p, &got, from, grid);
        EXPECT_EQ(got.x, expected.x) << p.x << " " << p.y;
        EXPECT_EQ(got.y, expected.y) << p.x << " " << p.y;
      }
    }
  }
  // Without a grid, the point's own coordinate.
  for (const cv::IntPoint &p : points) {
    cv::DblPoint expected, got;
    cv::IntPointsToCoords(&p, &expected, &turned, 1);
    cv::IntPointToCoordsOnGrid(&p, &got, &turned, nullptr);
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
  }
}

// The same over the points of a scan, many of them, on grids of unlike bounds: points
// anywhere, and the points whose place on the other grid lies next to the midway between
// two of its points (where the rounding turns).
TEST(CoordConversions, OneStepToAnotherGridIsTheThreeStepsForManyPoints) {
  cv::CoordSys plain;
  cv::SetDefaultLongLat(&plain);
  const cv::CoordSysParams params = plain.params;
  cv::CoordSys world, narrow, wide;
  const cv::DblRect worldBounds = {-180, -90, 180, 90}, narrowBounds = {-10, -5, 20, 15},
                    wideBounds = {-1000, -1000, 1000, 1000};
  cv::MakeCoordSysBounded(&world, 1, &params, &worldBounds);
  cv::MakeCoordSysBounded(&narrow, 1, &params, &narrowBounds);
  cv::MakeCoordSysBounded(&wide, 1, &params, &wideBounds);
  const struct {
    const cv::CoordSys *from, *grid;
  } pairs[] = {{&world, &plain}, {&plain, &world}, {&narrow, &wide}, {&wide, &narrow}, {&world, &narrow}};
  // Returns the outcome instead of asserting it, so a fault shows as one count per pair and not as
  // thousands of messages.
  const auto check = [](const cv::IntPoint &p, const cv::CoordSys *from, const cv::CoordSys *grid) {
    cv::DblPoint expected, got;
    cv::IntPointsToCoords(&p, &expected, from, 1);
    cv::IntPoint onGrid;
    cv::CoordsToIntPoints(&expected, &onGrid, grid, 1);
    cv::IntPointsToCoords(&onGrid, &expected, grid, 1);
    cv::IntPointToCoordsOnGrid(&p, &got, from, grid);
    return got.x == expected.x && got.y == expected.y;
  };
  for (const auto &pair : pairs) {
    // Restarting from the same seed gives each pair the same points, and a failure repeats from
    // run to run.
    std::uint64_t state = 26;
    int wrong = 0;
    for (int i = 0; i < 200000; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      // x takes the top 31 bits and y bits 2 to 32, so they share none. Both range from
      // -1000000000 to 1147483647, which fits 32 bits but puts about 7 percent of the values past
      // the grid's upper edge.
      const cv::IntPoint p{static_cast<std::int32_t>(state >> 33) - 1000000000,
                           static_cast<std::int32_t>((state >> 2) & 0x7fffffff) - 1000000000};
      if (!check(p, pair.from, pair.grid)) ++wrong;
    }
    // Midways of the other grid, and the points of this grid around them.
    for (std::int32_t k = -999999000; k < 999999000; k += 7777777) {
      // Solves grid = coordinate * scale + disp for k + 0.5, where rounding turns from k to k + 1.
      // The next line places that coordinate on the grid the points come from.
      const double midway = (k + 0.5 - pair.grid->dispX) / pair.grid->scaleX;
      const double at = midway * pair.from->scaleX + pair.from->dispX;
      for (int step = -3; step <= 3; ++step) {
        const double x = std::floor(at) + step;
        // This has to precede the cast: almost 1000 degrees on the wide grid is far beyond 32 bits
        // on the narrow one, and converting such a double to an integer is undefined.
        if (x < -1e9 || x > 1e9) continue;
        const cv::IntPoint p{static_cast<std::int32_t>(x), static_cast<std::int32_t>(x)};
        if (!check(p, pair.from, pair.grid)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace coord_conversions_on_grid
}  // namespace
