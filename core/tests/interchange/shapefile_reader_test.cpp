// The shapefile reader: the fixture shapefiles decode as the independent reader saw them
// (expected/*.csv), and hand-made files cover what no fixture holds: M values and the
// no-data rule, the optional M block decided per record, part starts, MultiPatch, empty
// and damaged indexes, records that end early and counts the file cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "tables/sources/foreign_registration.h"
#include "foundation/message_ids.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "tables/formats/shapefile/shapefile.h"
#include "test_support.h"

namespace {
namespace shapefile_reader_test {

using ictest::PutLE32;
using ictest::PutLEDouble;
using Bytes = std::vector<std::uint8_t>;

struct FixtureCase {
  const char *file;
  std::int32_t type;
  std::int32_t records;
  const char *expected;
};

class ShapefileFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ShapefileFixture, EveryRecordAsTheIndependentReaderSawIt) {
  const FixtureCase c = GetParam();
  cv::Shapefile *f = cv::OpenShapefile(cvtest::FixturePath(c.file).c_str());
  ASSERT_NE(f, nullptr) << ictest::FirstErrorText();
  EXPECT_EQ(cv::GetShapeType(f), c.type);
  ASSERT_EQ(cv::GetShapeRecordCount(f), c.records);
  const auto rows = ictest::LoadExpected(c.expected);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.records));
  cv::ShapeRecord r{};
  for (std::int32_t n = 1; n <= c.records; ++n) {
    ASSERT_TRUE(cv::ReadShape(f, n, &r)) << "record " << n;
    EXPECT_EQ(r.recordNumber, n);
    EXPECT_EQ(r.shapeType, c.type);
    std::vector<ictest::Ring> got;
    if (c.type == cv::kShapePoint) {
      got.push_back({{r.x, r.y}});
    } else {
      for (std::int32_t p = 0; p < r.partCount; ++p)
        got.emplace_back(r.points.begin() + r.partStarts[p],
                         r.points.begin() + r.partStarts[p] + r.partCounts[p]);
    }
    EXPECT_TRUE(ictest::SameRings(got, rows[n - 1].rings, 1.5e-6)) << c.file << " record " << n;
  }
  EXPECT_FALSE(cv::ReadShape(f, 0, &r));
  EXPECT_FALSE(cv::ReadShape(f, c.records + 1, &r));
  cv::CloseShapefile(f);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShapefileFixture,
                         ::testing::Values(FixtureCase{"shape/states.shp", 5, 56, "states"},
                                           FixtureCase{"shape/places.shp", 1, 177, "places"},
                                           FixtureCase{"shape/borders.shp", 3, 177, "borders"}),
                         [](const auto &info) { return std::string(info.param.expected); });

Bytes PointM(double x, double y, double m) {
  Bytes b;
  PutLE32(b, cv::kShapePointM);
  PutLEDouble(b, x);
  PutLEDouble(b, y);
  PutLEDouble(b, m);
  return b;
}

// A poly record: type, box, parts, points; then (Z types) Z range and values; then the M
// block when m is given.
Bytes Poly(std::int32_t type, const std::vector<std::int32_t> &starts,
           const std::vector<cv::DblPoint> &pts, const std::vector<double> *m,
           bool z = false) {
  Bytes b;
  PutLE32(b, type);
  for (int i = 0; i < 4; ++i) PutLEDouble(b, 0);
  PutLE32(b, static_cast<std::int32_t>(starts.size()));
  PutLE32(b, static_cast<std::int32_t>(pts.size()));
  for (auto s : starts) PutLE32(b, s);
  for (auto p : pts) {
    PutLEDouble(b, p.x);
    PutLEDouble(b, p.y);
  }
  if (z) {
    PutLEDouble(b, 0);
    PutLEDouble(b, 9);
    for (std::size_t i = 0; i < pts.size(); ++i) PutLEDouble(b, static_cast<double>(i));
  }
  if (m) {
    PutLEDouble(b, -3e38);
    PutLEDouble(b, 7);
    for (double v : *m) PutLEDouble(b, v);
  }
  return b;
}

class ShapefileMade : public ::testing::Test {
 protected:
  void SetUp() override { folder = ictest::FreshFolder("shapes"); }
  std::string Make(const ictest::ShapeBytes &s, const std::string &name) {
    const std::string base = folder + "/" + name;
    s.Write(base);
    return base + ".shp";
  }
  std::string folder;
};

TEST_F(ShapefileMade, MValuesBelowTheNoDataLimitBecomeNoData) {
  ictest::ShapeBytes s;
  s.type = cv::kShapePointM;
  const double values[] = {-2e39, -5e38, -1e38, -1e37, 12.5};
  for (double m : values) s.records.push_back(PointM(1, 2, m));
  cv::Shapefile *f = cv::OpenShapefile(Make(s, "pointm").c_str());
  ASSERT_NE(f, nullptr);
  cv::ShapeRecord r{};
  const bool noData[] = {true, true, false, false, false};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(cv::ReadShape(f, i + 1, &r));
    EXPECT_TRUE(r.hasM);
    EXPECT_EQ(cv::IsNanValue(r.m), noData[i]) << values[i];
    if (!noData[i]) {
      EXPECT_EQ(r.m, values[i]);
    }
  }
  cv::CloseShapefile(f);
}

TEST_F(ShapefileMade, TheMBlockIsDecidedForEveryRecord) {
  const std::vector<cv::DblPoint> pts = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  const std::vector<double> m = {1, -9e38, 3, 4};
  ictest::ShapeBytes s;
  s.type = cv::kShapePolygonM;
  s.records = {Poly(cv::kShapePolygonM, {0}, pts, nullptr), Poly(cv::kShapePolygonM, {0}, pts, &m),
               Poly(cv::kShapePolygonM, {0}, pts, nullptr),
               Poly(cv::kShapePolygonZ, {0}, pts, &m, true),
               Poly(cv::kShapePolygonZ, {0}, pts, nullptr, true)};
  cv::Shapefile *f = cv::OpenShapefile(Make(s, "polym").c_str());
  ASSERT_NE(f, nullptr);
  cv::ShapeRecord r{};
  const bool hasM[] = {false, true, false, true, false};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(cv::ReadShape(f, i + 1, &r)) << i;
    EXPECT_EQ(r.hasM, hasM[i]) << "record " << i + 1;
    EXPECT_EQ(r.pointCount, 4);
    EXPECT_EQ(r.points[2].x, 1);
  }
  ASSERT_TRUE(cv::ReadShape(f, 2, &r));
  EXPECT_EQ(r.mValues[0], 1);
  EXPECT_TRUE(cv::IsNanValue(r.mValues[1]));
  EXPECT_TRUE(cv::IsNanValue(r.mRange[0]));
  EXPECT_EQ(r.mRange[1], 7);
  ASSERT_TRUE(cv::ReadShape(f, 4, &r));
  EXPECT_EQ(r.zValues[3], 3);
  EXPECT_EQ(r.zRange[1], 9);
  cv::CloseShapefile(f);
}

TEST_F(ShapefileMade, PartStartsGiveCountsAndBadStartsAreRefused) {
  std::vector<cv::DblPoint> pts(10);
  for (int i = 0; i < 10; ++i) pts[i] = {static_cast<double>(i), 0};
  struct Case {
    std::vector<std::int32_t> starts;
    bool reads;
    std::vector<std::int32_t> counts;
  };
  const Case cases[] = {
      {{0, 3, 7}, true, {3, 4, 3}},
      {{0}, true, {10}},
      {{0, 10}, true, {10, 0}},
      {{1, 3}, false, {}},       // the first part must start at the first point
      {{0, 7, 3}, false, {}},    // decreasing
      {{0, 11}, false, {}},      // beyond the points
      {{0, -2}, false, {}},
  };
  ictest::ShapeBytes s;
  s.type = cv::kShapePolyLine;
  for (const Case &c : cases) s.records.push_back(Poly(cv::kShapePolyLine, c.starts, pts, nullptr));
  cv::Shapefile *f = cv::OpenShapefile(Make(s, "parts").c_str());
  ASSERT_NE(f, nullptr);
  cv::ShapeRecord r{};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    ASSERT_EQ(cv::ReadShape(f, static_cast<std::int32_t>(i + 1), &r), c.reads) << i;
    if (!c.reads) continue;
    ASSERT_EQ(r.partCount, static_cast<std::int32_t>(c.counts.size()));
    for (std::size_t p = 0; p < c.counts.size(); ++p) EXPECT_EQ(r.partCounts[p], c.counts[p]);
  }
  cv::CloseShapefile(f);
}

TEST_F(ShapefileMade, CountsTheFileCannotHoldAndShortRecordsFail) {
  ictest::ShapeBytes s;
  s.type = cv::kShapePolyLine;
  // Claims 100 million points in a record of two.
  Bytes huge = Poly(cv::kShapePolyLine, {0}, {{0, 0}, {1, 1}}, nullptr);
  huge[40] = 0x00; huge[41] = 0xe1; huge[42] = 0xf5; huge[43] = 0x05;
  Bytes fine = Poly(cv::kShapePolyLine, {0}, {{0, 0}, {1, 1}}, nullptr);
  Bytes patch;
  PutLE32(patch, cv::kShapeMultiPatch);
  Bytes unknown;
  PutLE32(unknown, 2);
  Bytes nullShape;
  PutLE32(nullShape, cv::kShapeNull);
  s.records = {huge, fine, patch, unknown, nullShape};
  // A PointZ as the last record that stops after its Z: the shapefile format makes the M
  // of a Z record optional, so it is the point (1, 2) with Z 3 and no M, as ogrinfo reads
  // it (POINT Z (1 2 3)); once it got no object.
  Bytes pointZ;
  PutLE32(pointZ, cv::kShapePointZ);
  PutLEDouble(pointZ, 1);
  PutLEDouble(pointZ, 2);
  PutLEDouble(pointZ, 3);
  s.records.push_back(pointZ);
  cv::Shapefile *f = cv::OpenShapefile(Make(s, "bad").c_str());
  ASSERT_NE(f, nullptr);
  cv::ShapeRecord r{};
  const bool reads[] = {false, true, false, false, true, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cv::ReadShape(f, i + 1, &r), reads[i]) << "record " << i + 1;
  EXPECT_LT(r.points.capacity(), 1000u);
  ASSERT_TRUE(cv::ReadShape(f, 6, &r));
  EXPECT_EQ(r.x, 1);
  EXPECT_EQ(r.y, 2);
  EXPECT_EQ(r.z, 3);
  EXPECT_FALSE(r.hasM);
  cv::CloseShapefile(f);
}

// Z records with and without their optional M, in either order: each reads its own bytes
// (a PointZ without M must not take the next record's header for its M) and says whether
// it had M. The values are those ogrinfo gives for the same file.
TEST_F(ShapefileMade, ZRecordsWithoutTheirMRead) {
  auto pointZ = [](double x, double y, double z, const double *m) {
    Bytes b;
    PutLE32(b, cv::kShapePointZ);
    PutLEDouble(b, x);
    PutLEDouble(b, y);
    PutLEDouble(b, z);
    if (m) PutLEDouble(b, *m);
    return b;
  };
  const double m7 = 7;
  ictest::ShapeBytes s;
  s.type = cv::kShapePointZ;
  s.records = {pointZ(1, 2, 3, nullptr), pointZ(4, 5, 6, &m7), pointZ(8, 9, 10, nullptr)};
  cv::Shapefile *f = cv::OpenShapefile(Make(s, "zonly").c_str());
  ASSERT_NE(f, nullptr);
  struct Want {
    double x, y, z;
    bool hasM;
    double m;
  };
  const Want want[] = {{1, 2, 3, false, 0}, {4, 5, 6, true, 7}, {8, 9, 10, false, 0}};
  for (int i = 0; i < 3; ++i) {
    cv::ShapeRecord r{};
    ASSERT_TRUE(cv::ReadShape(f, i + 1, &r)) << "record " << i + 1;
    EXPECT_EQ(r.x, want[i].x) << i;
    EXPECT_EQ(r.y, want[i].y) << i;
    EXPECT_EQ(r.z, want[i].z) << i;
    EXPECT_EQ(r.hasM, want[i].hasM) << i;
    if (want[i].hasM) { EXPECT_EQ(r.m, want[i].m) << i; }
  }
  cv::CloseShapefile(f);
}

TEST_F(ShapefileMade, HeadersAndIndexes) {
  // An index of its header only: no records. A MultiPatch file opens; no record reads.
  ictest::ShapeBytes empty;
  empty.type = cv::kShapeMultiPatch;
  cv::Shapefile *f = cv::OpenShapefile(Make(empty, "patch").c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cv::GetShapeRecordCount(f), 0);
  cv::ShapeRecord r{};
  EXPECT_FALSE(cv::ReadShape(f, 1, &r));
  cv::CloseShapefile(f);
  // An unknown shape type in the header refuses the file, naming it.
  ictest::ShapeBytes odd;
  odd.type = 33;
  cv::ClearErrors();
  EXPECT_EQ(cv::OpenShapefile(Make(odd, "odd").c_str()), nullptr);
  EXPECT_TRUE(cv::HasError(cv::kMsgFileNotExamined));
  EXPECT_NE(ictest::FirstErrorText().find("odd.shp"), std::string::npos);
  // A missing index: 923 with the index's name.
  ictest::ShapeBytes one;
  one.records.push_back(PointM(1, 2, 3));
  one.type = cv::kShapePointM;
  const std::string shp = Make(one, "noindex");
  std::remove((folder + "/noindex.shx").c_str());
  cv::ClearErrors();
  EXPECT_EQ(cv::OpenShapefile(shp.c_str()), nullptr);
  EXPECT_NE(ictest::FirstErrorText().find("noindex.shx"), std::string::npos) << ictest::FirstErrorText();
  // A header shorter than 100 bytes.
  ictest::WriteWhole(folder + "/short.shp", std::string(60, '\0'));
  ictest::WriteWhole(folder + "/short.shx", std::string(60, '\0'));
  cv::ClearErrors();
  EXPECT_EQ(cv::OpenShapefile((folder + "/short.shp").c_str()), nullptr);
  cv::ClearErrors();
}

}  // namespace shapefile_reader_test
}  // namespace
