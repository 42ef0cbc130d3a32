// Curves of translator features: a GeoPackage ogr2ogr wrote with a circular arc, a compound
// curve and a curve polygon (data/translator/curves.gpkg, scripts/make_translator_data.sh)
// opened as a translator table. The objects are the straight segments GDAL strokes the
// curves into: every vertex of what `ogr2ogr -nlt CONVERT_TO_LINEAR` made of the same data
// set (curves.linear.csv) is there, in order, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "interchange_support.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {
namespace translator_curves_test {

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/interchange/data/translator/";

TEST(TranslatorCurves, StrokedCurvesHaveTheVerticesOgr2ogrGives) {
  const std::string folder = ictest::FreshFolder("translator_curves");
  fs::copy_file(kData + "curves.gpkg", folder + "/curves.gpkg", fs::copy_options::overwrite_existing);
  fs::permissions(folder + "/curves.gpkg", fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(ictest::RunText("Register Table \"" + folder + "/curves.gpkg\" Type \"FME\" Format \"GPKG\" Schema "
                            "\"curves\" Into \"" + folder + "/curves.tab\""),
            1)
      << ictest::FirstErrorText();
  ASSERT_EQ(ictest::RunText("Open Table \"" + folder + "/curves.tab\" As curves"), 1) << ictest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("curves");
  ASSERT_NE(t, nullptr);

  std::ifstream in(kData + "curves.linear.csv");
  std::string line;
  std::getline(in, line);  // the header
  std::int32_t row = 0;
  const int want[] = {cv::kObjPolyline, cv::kObjPolyline, cv::kObjRegion};
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    ++row;
    ASSERT_LE(row, 3);
    const std::vector<std::string> fields = cvtest::SplitCsvLine(line);
    ASSERT_FALSE(fields.empty());
    const std::vector<ictest::Ring> reference = cvtest::WktRings(fields[0]);
    ASSERT_EQ(reference.size(), 1u) << line;
    EXPECT_GT(reference[0].size(), 20u) << "the reference is stroked";
    const ictest::RowObject got = ictest::ReadRowObject(t, row);
    EXPECT_EQ(got.type, want[row - 1]) << "row " << row;
    EXPECT_TRUE(ictest::SameRings(got.rings, reference, 1e-6)) << "row " << row;
  }
  EXPECT_EQ(row, 3);
  ictest::CloseEverything();
}

}  // namespace translator_curves_test
}  // namespace
