// Map files written by another program: every object of the fixture tables decodes and
// matches the rows the independent library read back (WKT rounded to 6 decimals).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "fixture_tables.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using Ring = std::vector<cv::DblPoint>;

// A data line without quoted geometry still gives an entry, with an empty kind and no rings, so
// entry r stays paired with row r + 1 of the table.
struct ExpectedRow {
  std::string kind;  // POINT, LINESTRING, ... or empty
  std::vector<Ring> rings;
};

// The first CSV field of each data line (quoted WKT, or empty).
std::vector<ExpectedRow> LoadExpected(const std::string &name) {
  // A file that can't be opened makes the reads below fail and gives an empty list, which the test
  // refuses before it compares anything.
  std::ifstream in(cvtest::FixturePath("expected/" + name + ".csv"));
  std::vector<ExpectedRow> rows;
  std::string line;
  // The title line is dropped here; kept, it would shift the expected rows by one against the
  // table.
  std::getline(in, line);
  while (std::getline(in, line)) {
    ExpectedRow row;
    if (!line.empty() && line[0] == '"') {
      // The search for the closing quote starts at 1 to pass the opening one. For "POINT (1 2)" in
      // quotes the closing quote is at 12, so 11 characters are taken from position 1.
      std::string wkt = line.substr(1, line.find('"', 1) - 1);
      row.rings = cvtest::WktRings(wkt, &row.kind);
    }
    rows.push_back(row);
  }
  return rows;
}


// Nodes are compared in order, so a ring that starts at another node or runs the other way does
// not match.
bool RingsMatch(const Ring &a, const Ring &b, double tol) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].x - b[i].x) > tol || std::fabs(a[i].y - b[i].y) > tol) return false;
  return true;
}

// The map path has no extension, since both .map and .id are added to it. The expected name also
// becomes the test's name, so it must be unique among the cases.
struct Case {
  const char *map;
  const char *expected;
};

class MapFixture : public ::testing::TestWithParam<Case> {};

TEST_P(MapFixture, EveryRowDecodesAsTheIndependentReaderSaw) {
  const Case c = GetParam();
  const std::string base = cvtest::FixturePath(c.map);
  cv::MapFileState st;
  cv::MapHeaderImage image;
  ASSERT_EQ(cv::OpenMapFile(&st, &image, 0, (base + ".map").c_str(), -1), 1);
  ASSERT_EQ(cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr), 1);
  cv::RowPositionFile ids;
  ASSERT_EQ(cv::OpenRowPositionFile(&ids, 0, (base + ".id").c_str(), 1), 1);
  const auto rows = LoadExpected(c.expected);
  ASSERT_FALSE(rows.empty());
  // The tolerance is one grid step, plus the rounding of the expected text, plus a small share of
  // the grid's offset for large coordinates. With a scale of 1000000 and no displacement it is
  // 0.000001 + 0.0000015 = 0.0000025. The X scale serves both axes.
  const double tol = 1.0 / std::fabs(image.coordSys.scaleX) + 1.5e-6 +
                     1e-9 * std::fabs(image.coordSys.dispX / image.coordSys.scaleX);

  cv::MapReadSession s;
  ASSERT_EQ(cv::BeginMapRead(&s, &st), 1);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  // The record is made as a point but is filled again by the reads below, which set its type to
  // that of the object found.
  ASSERT_EQ(cv::NewObject(&h, &o, cv::kObjPoint, 0), 1);
  cv::ObjectHandle positionHandle = nullptr;
  cv::ObjectRecord *position = nullptr;
  ASSERT_EQ(cv::NewObject(&positionHandle, &position, cv::kObjPoint, 0), 1);
  std::size_t rowsWithObjects = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::uint32_t row = static_cast<std::uint32_t>(r + 1);
    int code = 0;
    const int read = cv::ReadMapObjectOfRow(&s, &st, row, 1, cv::GetRowPosition, &ids, nullptr, nullptr, o, &code);
    // A read of the position only (what a query's CentroidX asks of each row) agrees with
    // the whole read: a point's place, any other object read whole.
    int positionCode = 0;
    const int positionRead = cv::ReadMapObjectOfRow(&s, &st, row, cv::kMapReadPositionOnly, cv::GetRowPosition,
                                                    &ids, nullptr, nullptr, position, &positionCode);
    EXPECT_EQ(positionRead, read) << "row " << row;
    if (read && positionRead) {
      EXPECT_EQ(position->type, o->type) << "row " << row;
      EXPECT_EQ(positionCode, code) << "row " << row;
      EXPECT_EQ(position->rowId, o->rowId) << "row " << row;
      if (o->type == cv::kObjPoint) {
        EXPECT_EQ(position->u.point.x, o->u.point.x) << "row " << row;
        EXPECT_EQ(position->u.point.y, o->u.point.y) << "row " << row;
      }
    }
    // This stands ahead of the continue statements below, so the parts are released whichever way
    // the row goes on.
    cv::ReleaseObjectParts(position);
    const ExpectedRow &want = rows[r];
    if (want.kind.empty()) {
      EXPECT_EQ(read, 0) << "row " << row;
      continue;
    }
    // The test stops here because after a failed read the record does not describe this row.
    ASSERT_EQ(read, 1) << "row " << row;
    ++rowsWithObjects;
    // The expected rows give a text object as a point, so its kind is checked and its coordinates
    // are not.
    if (o->type == cv::kObjText) {
      EXPECT_EQ(want.kind, "POINT");
      continue;
    }
    const auto got = cvtest::ObjectRings(o, &image.coordSys);
    if (want.kind == "POINT") {
      EXPECT_TRUE(o->type == cv::kObjPoint || o->type == cv::kObjMultipoint) << row;
    } else if (want.kind.find("LINESTRING") != std::string::npos) {
      EXPECT_TRUE(o->type == cv::kObjPolyline || o->type == cv::kObjLine) << row;
    } else {
      EXPECT_EQ(o->type, cv::kObjRegion) << row;
    }
    if (o->type == cv::kObjMultipoint) continue;  // split into single rows by the other reader
    ASSERT_EQ(got.size(), want.rings.size()) << "row " << row;
    // Rings may be grouped differently (holes under their outer ring): match each one.
    std::vector<bool> used(got.size(), false);
    // A decoded ring is used up by its first match. As the counts are equal, finding every
    // expected ring means the two sets pair off one to one, so a repeated ring can't stand in for
    // a missing one.
    for (const Ring &w : want.rings) {
      bool found = false;
      for (std::size_t i = 0; i < got.size() && !found; ++i) {
        if (!used[i] && RingsMatch(got[i], w, tol)) used[i] = found = true;
      }
      EXPECT_TRUE(found) << c.map << " row " << row << " ring of " << w.size() << " nodes";
    }
  }
  // Without this a table whose rows all lack objects would pass with nothing compared.
  EXPECT_GT(rowsWithObjects, 0u);

  // An index scan visits every object once.
  std::size_t scanned = 0;
  int code = 0;
  while (cv::ReadNextMapObject(&s, &st, 1, nullptr, nullptr, o, &code)) ++scanned;
  EXPECT_EQ(scanned, rowsWithObjects);

  cv::FreeObject(&h);
  cv::FreeObject(&positionHandle);
  cv::EndMapRead(&s);
  cv::CloseRowPositionFile(&ids, 0);
  cv::FreeMapFile(&st);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MapFixture,
                         ::testing::Values(Case{"world/countries", "countries"}, Case{"world/places", "places"},
                                           Case{"world/borders", "borders"}, Case{"us/states", "states"},
                                           Case{"us/counties", "counties"}, Case{"shapes/shapes", "shapes"}),
                         [](const auto &info) { return std::string(info.param.expected); });

TEST(MapFixtureHeader, StatesCarryTheAlbersSystemOfTheInterchangeFile) {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  // Opening alone fills the header image, coordinate system included; no use of the file is begun.
  ASSERT_EQ(cv::OpenMapFile(&st, &image, 0, cvtest::FixturePath("us/states.map").c_str(), -1), 1);
  const cv::CoordSys &cs = image.coordSys;
  // CoordSys Earth Projection 9, 74, "m", -96, 23, 29.5, 45.5, 0, 0
  EXPECT_EQ(cs.projectionType, cv::kProjAlbersConic);
  EXPECT_EQ(cs.params.datum.datumNumber, 74);
  EXPECT_EQ(cv::CoordSysBaseUnits(&cs), 7);
  const double want[6] = {-96, 23, 29.5, 45.5, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(cs.params.proj[i], want[i]) << i;
  cv::FreeMapFile(&st);
}

}  // namespace
