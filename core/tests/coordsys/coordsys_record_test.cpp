// The coordinate system record: stored form, makers, bounds on the integer grid,
// comparisons and normalisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "coordsys/coordsys.h"
#include "reference_support.h"

namespace {

// Builds coordinate system records from a projection type, parameters and a datum, then checks
// their encoding, their mapping to integers and their comparison. Projected fills a parameter
// block in metres, on datum 74 unless told otherwise, and passes it to MakeCoordSys, which derives
// the rest of the record. Most tests then change bounds, scale or affine on such a record or on
// the default Longitude/Latitude one, and observe the result through conversions, flags or the
// comparison functions. The tests share no state, so each can run alone and in any order.
cv::CoordSys Projected(int type, const double p[6], int datum = 74) {
  cv::CoordSysParams params = cvtest::ParamsOnDatum(datum, cv::kUnitMeter, p);
  cv::CoordSys cs;
  cv::MakeCoordSys(&cs, type, &params);
  return cs;
}

TEST(CoordSysRecord, StoredFormIsByteExact) {
  const double p[6] = {-96, 23, 29.5, 45.5, 0, 0};
  cv::CoordSysParams params = cvtest::ParamsOnDatum(74, cv::kUnitMeter, p);
  params.affineFlags = 1;
  params.affineUnits = cv::kUnitFoot;
  params.supportMZ = 1;
  std::uint8_t bytes[cv::kCoordSysParamsSize];
  cv::EncodeCoordSysParams(&params, bytes);
  EXPECT_EQ(bytes[0], 0);  // GRS 80
  // Sixteen-bit fields are put together low byte first, which pins the byte order of the file and
  // not just the value.
  EXPECT_EQ(bytes[72] | (bytes[73] << 8), 74);
  EXPECT_EQ(bytes[80] | (bytes[81] << 8), cv::kUnitMeter);
  EXPECT_EQ(bytes[82], 2);
  double d;
  std::memcpy(&d, bytes + 88, 8);  // the host is little-endian, as the file is
  EXPECT_EQ(d, -96.0);
  // The projection parameters are consecutive doubles from offset 88, so index 3 starts at 88 + 24
  // = 112.
  std::memcpy(&d, bytes + 88 + 3 * 8, 8);
  EXPECT_EQ(d, 45.5);
  EXPECT_EQ(bytes[232], 1);
  EXPECT_EQ(bytes[236], cv::kUnitFoot);
  EXPECT_EQ(bytes[238], 1);
  cv::CoordSysParams back;
  cv::DecodeCoordSysParams(bytes, &back);
  // Comparing the whole struct also covers the fields not checked above. Since back is given no
  // values here, decoding has to set every byte that counts.
  EXPECT_EQ(std::memcmp(&back, &params, sizeof params), 0);
}

TEST(CoordSysRecord, NonEarthHeaderSitsInTheDatumArea) {
  cv::CoordSysParams p;
  cv::ClearCoordSysParams(&p);
  cv::SetNonEarthParams(&p, cv::kUnitMeter, 4);
  std::uint8_t bytes[cv::kCoordSysParamsSize];
  cv::EncodeCoordSysParams(&p, bytes);
  // Bytes 0 and 1 hold the ellipsoid in an Earth record, as the test above reads them. Here the
  // same place holds the NonEarth header, so a reader must know which kind of record it has before
  // it interprets them.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 1);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[4] | (bytes[5] << 8), cv::kUnitMeter);
  EXPECT_EQ(bytes[6], 4);
  cv::CoordSys cs;
  cv::MakeCoordSys(&cs, 0, &p);
  EXPECT_TRUE(cv::IsLayoutCoordSys(&cs));
  EXPECT_EQ(cv::CoordSysBaseUnits(&cs), cv::kUnitMeter);
  EXPECT_TRUE(cs.flags & cv::kCsNoDatum);
}

TEST(CoordSysRecord, DefaultLongLatStoresNegatedLongitude) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::DblPoint g = {10, 10};
  cv::IntPoint ip;
  cv::GeographicToIntPoints(&g, &ip, &cs, 1, nullptr);
  // The default grid has a million units per degree, with x negated: 10 degrees east becomes 10 *
  // -1000000.
  EXPECT_EQ(ip.x, -10000000);
  EXPECT_EQ(ip.y, 10000000);
  cv::DblPoint back;
  cv::IntPointsToGeographic(&ip, &back, &cs, 1, nullptr);
  EXPECT_DOUBLE_EQ(back.x, 10);
  EXPECT_DOUBLE_EQ(back.y, 10);
  cv::DblRect b;
  // A grid of plus or minus 1e9 at a million units per degree would reach 1000 degrees either way,
  // hence the clamping.
  cv::GetCoordSysBoundsInUnits(&cs, &b, cv::kUnitDegree);
  EXPECT_DOUBLE_EQ(b.x1, -360);  // degrees clamp to the sphere's range
  EXPECT_DOUBLE_EQ(b.y2, 90);
}

TEST(CoordSysRecord, BoundsMapOntoTheGrid) {
  const double p[6] = {0, 0, 1, 0, 0, 0};
  cv::CoordSys cs = Projected(8, p);
  cv::DblRect bounds = {0, 0, 100, 50};
  cv::SetCoordSysBounds(&cs, &bounds);
  cv::DblPoint c[3] = {{0, 0}, {100, 50}, {50, 25}};
  cv::IntPoint ip[3];
  // Each axis is scaled on its own to fill -1e9 to 1e9: x gets 2e9 / 100 = 2e7 units per metre, y
  // gets 2e9 / 50 = 4e7. The centre (50, 25) therefore lands on 0, 0.
  cv::CoordsToIntPoints(c, ip, &cs, 3);
  EXPECT_EQ(ip[0].x, -1000000000);
  EXPECT_EQ(ip[0].y, -1000000000);
  EXPECT_EQ(ip[1].x, 1000000000);
  EXPECT_EQ(ip[1].y, 1000000000);
  EXPECT_EQ(ip[2].x, 0);
  EXPECT_EQ(ip[2].y, 0);
  // Reading the bounds back gives them again.
  cv::DblRect b;
  cv::GetCoordSysBoundsInUnits(&cs, &b, cv::kUnitMeter);
  EXPECT_NEAR(b.x1, 0, 1e-9);
  EXPECT_NEAR(b.x2, 100, 1e-9);
  EXPECT_NEAR(b.y2, 50, 1e-9);
}

TEST(CoordSysRecord, EmptyBoundsGiveAClampedScaleNotADivisionByZero) {
  const double p[6] = {0, 0, 1, 0, 0, 0};
  cv::CoordSys cs = Projected(8, p);
  // Only x has no extent: 2e9 / (5 - 5) would be infinite. The scale stops at 1e20, which also
  // keeps the displacement finite.
  cv::DblRect bounds = {5, 0, 5, 10};
  cv::SetCoordSysBounds(&cs, &bounds);
  EXPECT_TRUE(std::isfinite(cs.scaleX));
  EXPECT_EQ(cs.scaleX, 1e20);
  EXPECT_TRUE(std::isfinite(cs.dispX));
}

TEST(CoordSysRecord, StorageFieldsRebuildTheRecord) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::DblRect bounds = {-180, -90, 180, 90};
  cv::SetCoordSysBounds(&cs, &bounds);
  std::int16_t type;
  cv::CoordSysParams params;
  double sx, sy, dx, dy;
  cv::GetCoordSysStorageFields(&cs, &type, &params, &sx, &sy, &dx, &dy);
  EXPECT_GT(sx, 0);  // the stored form carries no quadrant sign
  cv::CoordSys again;
  // The rebuild sees only unsigned scales, so MakeCoordSysScaled must work out the signs from the
  // type and parameters, or the records would not be identical.
  cv::MakeCoordSysScaled(&again, type, &params, sx, sy, dx, dy);
  EXPECT_EQ(cv::CoordSysIdentical(&cs, &again), 1);
}

TEST(CoordSysRecord, SetScaleTurnsADisplayRecordIntoAnOrdinaryOne) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  // The twelve numbers are the six forward coefficients followed by the six of the inverse, here
  // both the identity.
  double aff[12] = {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0};
  cv::SetCoordSysAffine(&cs, aff, 1);
  EXPECT_TRUE(cs.flags & cv::kCsDisplay);
  EXPECT_EQ(cv::GetCoordSysDisplayQuadrant(&cs), 4);
  // The scales are passed as magnitudes. The record applies the sign of its quadrant itself, so 2
  // is stored as -2 in x.
  cv::SetCoordSysScale(&cs, 2, 2, 0, 0);
  EXPECT_FALSE(cs.flags & cv::kCsDisplay);
  EXPECT_FALSE(cs.flags & cv::kCsHasRecordAffine);
  EXPECT_EQ(cs.scaleX, -2);  // Longitude/Latitude: display quadrant 2
}

TEST(CoordSysRecord, ComparisonIsByteForByteOverChosenParts) {
  const double p[6] = {-96, 23, 29.5, 45.5, 0, 0};
  cv::CoordSys a = Projected(9, p, 33), b = Projected(9, p, 74);
  EXPECT_EQ(cv::CoordSysEqual(&a, &b, 0), 1) << "datums differing only in number";
  cv::DblRect r1 = {0, 0, 10, 10}, r2 = {-5, -5, 100, 100};
  cv::SetCoordSysBounds(&a, &r1);
  cv::SetCoordSysBounds(&b, &r2);
  EXPECT_EQ(cv::CoordSysEqual(&a, &b, 0), 1) << "bounds are not compared";
  EXPECT_EQ(cv::CoordSysIdentical(&a, &b), 0);
  // Doubles near 45.5 are about 7.1e-15 apart, so adding 1e-14 moves the value by one step, the
  // smallest difference a double can show.
  double q[6] = {-96, 23, 29.5, 45.5 + 1e-14, 0, 0};
  cv::CoordSys c = Projected(9, q, 74);
  EXPECT_EQ(cv::CoordSysEqual(&a, &c, 0), 0) << "no tolerance";
  cv::CoordSys d = Projected(9, p, 62);
  EXPECT_EQ(cv::CoordSysEqual(&a, &d, 0), 0);
  EXPECT_EQ(cv::CoordSysEqual(&a, &d, 1), 1) << "datum ignored";
  cv::CoordSys e = Projected(3, p, 74);
  EXPECT_EQ(cv::CoordSysEqual(&a, &e, 1), 0) << "types differ";

  cv::CoordSys ll1, ll2;
  cv::SetDefaultLongLat(&ll1);
  cv::CoordSysParams pl = ll1.params;
  pl.proj[0] = 45;
  cv::MakeCoordSys(&ll2, 1, &pl);
  EXPECT_EQ(cv::CoordSysEqual(&ll1, &ll2, 0), 1) << "display latitude ignored";

  cv::CoordSys ne1, ne2;
  cv::SetUnitNonEarthCoordSys(&ne1);
  cv::CoordSysParams pn = ne1.params;
  cv::SetNonEarthParams(&pn, cv::kUnitMeter, 1);
  cv::MakeCoordSys(&ne2, 0, &pn);
  // The units of a NonEarth record are stored in the datum area, so ignoring the datum must not
  // skip them: two plans in different units would otherwise pass as equal.
  EXPECT_EQ(cv::CoordSysEqual(&ne1, &ne2, 1), 0) << "NonEarth units still count";

  cv::CoordSys f = a;
  double aff[12] = {1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0};
  cv::SetCoordSysAffine(&f, aff, 0);
  // Even an identity affine counts as a difference from having none, but only in the comparison
  // that looks at affines.
  EXPECT_EQ(cv::CoordSysEqualWithAffine(&a, &f, 0), 0);
  EXPECT_EQ(cv::CoordSysEqual(&a, &f, 0), 1);
}

TEST(CoordSysRecord, NeedsNoTransformOnlyForAxisAlignedAffines) {
  cv::CoordSys a, b;
  cv::SetDefaultLongLat(&a);
  b = a;
  EXPECT_EQ(cv::CoordSysNeedsNoTransform(&a, &b, 0, 0), 1);
  // A rotation with cosine 0.6 and sine 0.8. The last six numbers are its inverse, which is the
  // transpose. Axes no longer map to axes, so a transform is needed unless the last argument of
  // the call lifts that condition.
  double rot[12] = {0.6, -0.8, 0, 0.8, 0.6, 0, 0.6, 0.8, 0, -0.8, 0.6, 0};
  cv::SetCoordSysAffine(&b, rot, 0);
  EXPECT_EQ(cv::CoordSysNeedsNoTransform(&a, &b, 0, 0), 0);
  EXPECT_EQ(cv::CoordSysNeedsNoTransform(&a, &b, 0, 1), 1);
}

TEST(CoordSysRecord, DefaultBoundsByType) {
  cv::CoordSysParams p;
  cv::SetDefaultCoordSysParams(&p);
  cv::DblRect r;
  cv::GetDefaultCoordSysBounds(1, &p, &r);
  EXPECT_EQ(r.x1, -1000);
  EXPECT_EQ(r.y2, 1000);
  cv::GetDefaultCoordSysBounds(0, &p, &r);
  EXPECT_EQ(r.x2, 10);
  const double tm[6] = {9, 0, 0.9996, 500000, 0, 0};
  cv::CoordSysParams pt = cvtest::ParamsOnDatum(104, cv::kUnitMeter, tm);
  cv::GetDefaultCoordSysBounds(8, &pt, &r);
  // The central meridian's image lies in the middle of the zone's bounds.
  EXPECT_NEAR((r.x1 + r.x2) / 2, 500000, 1);
  EXPECT_LT(r.y1, -9e6);
  EXPECT_GT(r.y2, 9e6);
  // They are the bounds every UTM table without bounds of its own is read with, and
  // other programs know them by these numbers (GDAL's predefined bounds of UTM): the
  // series type 8 used to project with made them, and they stay.
  EXPECT_NEAR(r.x1, -7745844.29597412, 1e-6);
  EXPECT_NEAR(r.x2, 8745844.29597412, 1e-6);
  EXPECT_NEAR(r.y1, -9997964.94323674, 1e-6);
  EXPECT_NEAR(r.y2, 9997964.94323674, 1e-6);
}

TEST(CoordSysRecord, NormalisationClamps) {
  // Zero becomes the smallest positive scale, so the result can be divided by. Other values keep
  // their sign and only their magnitude is limited, to 1e-20 through 1e20.
  EXPECT_EQ(cv::ClampScaleMagnitude(0), 1e-20);
  EXPECT_EQ(cv::ClampScaleMagnitude(-1e30), -1e20);
  EXPECT_EQ(cv::ClampScaleMagnitude(-1e-30), -1e-20);
  cv::DblPoint p = {1e-60, -1e60};
  cv::ClampCoordPoint(&p);
  // Unlike a scale, a tiny coordinate is flushed to zero and not raised to a minimum.
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, -1e50);
  cv::DblPoint g = {400, -100}, r;
  cv::LonLatDegreesToRadians(&g, &r);
  // Longitude is clamped, not wrapped: 400 becomes 360 degrees, not 40.
  EXPECT_DOUBLE_EQ(r.x, 2 * M_PI);
  EXPECT_DOUBLE_EQ(r.y, -M_PI / 2);
  cv::DblPoint c = {0, 89};
  cv::ClampConformalLatitude(&c, 10);
  EXPECT_EQ(c.y, 85);
  c.y = 89;
  // The limit of 85 degrees depends on the projection type: type 10 has it, type 9 keeps 89.
  cv::ClampConformalLatitude(&c, 9);
  EXPECT_EQ(c.y, 89);
}

TEST(CoordSysRecord, CopyCentredTakesTheDisplayLatitudeFromTheRectangle) {
  cv::CoordSys ll, c;
  cv::SetDefaultLongLat(&ll);
  cv::DblRect r = {0, 40, 20, 80};  // coordinates of Longitude/Latitude are degrees
  cv::CopyCoordSysCentred(&c, &ll, &r);
  // The middle of latitudes 40 and 80 is 60, and the derived constant must follow it: cos 60
  // degrees = 0.5. A copy that changed only the parameter would fail the next check.
  EXPECT_DOUBLE_EQ(c.params.proj[0], 60);
  EXPECT_NEAR(c.projConstants[0], 0.5, 1e-15);
  cv::CopyCoordSysCentred(&c, &ll, nullptr);
  EXPECT_EQ(c.params.proj[0], 0);
}

TEST(CoordSysRecord, ParamCounts) {
  // Indexed by projection type, 0 to 32. Type 1 counts no parameters even though its first slot
  // holds the display latitude.
  const int expect[33] = {0, 0, 2, 6, 3, 3, 6, 6, 5, 6, 1, 1, 1, 1, 1, 1, 1,
                          1, 4, 6, 5, 5, 5, 5, 5, 4, 2, 4, 3, 3, 4, 5, 6};
  for (int t = 0; t <= 32; t++) EXPECT_EQ(cv::ProjectionParamCount(t), expect[t]) << t;
  EXPECT_EQ(cv::ProjectionParamCount(33), 0);
  // Valid datum numbers are not one unbroken range: 9999 is accepted while the much smaller 157 is
  // not.
  EXPECT_TRUE(cv::IsValidDatumNumber(9999));
  EXPECT_FALSE(cv::IsValidDatumNumber(157));
  EXPECT_TRUE(cv::IsValidEllipsoidNumber(54));  // the Web Mercator sphere
  EXPECT_FALSE(cv::IsValidEllipsoidNumber(55));
}

}  // namespace
