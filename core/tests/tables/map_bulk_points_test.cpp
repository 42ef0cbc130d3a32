// The points of a copy kept for the index built from its leaves up, in bounded memory:
// a copy whose points went through working files (their order, the curve's runs, the row
// positions' runs, each merged in more than one pass, the leaves' entries for the level
// above them) writes the files of one that kept them all in memory, byte for byte, and
// leaves nothing else in the folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "tables/indexes/index_key_runs.h"
#include "tables/map_file/map_bulk_points.h"
#include "tables/map_file/map_file.h"
#include "open_table_support.h"
#include "test_support.h"

namespace {
namespace map_bulk_points_test {

namespace fs = std::filesystem;

class MapBulkPointFiles : public ::testing::Test {
 protected:
  void TearDown() override {
    cv::SetMapBulkMemoryPoints(0);
    cv::SetIndexKeyRunBytes(0);
    cvtest::CloseEverything();
  }
};

void Do(const std::string &statement) {
  EXPECT_EQ(cvtest::RunText(statement), 1) << statement << ": " << cvtest::FirstErrorText();
  cv::ClearErrors();
}

// "src": random points with many repeated places (equal keys on the curve), as a user
// makes them from a text file.
void MakePoints(const std::string &folder, int count) {
  {
    std::ofstream text(folder + "/pts.txt");
    std::mt19937 random(11);
    text << "id,x,y\n";
    for (int i = 1; i <= count; ++i) {
      const int cell = static_cast<int>(random() % 700);
      text << i << "," << (cell % 30) * 0.25 - 2 << "," << 44 + (cell / 30) * 0.25 << "\n";
    }
  }
  Do("Register Table \"" + folder + "/pts.txt\" Type ASCII Delimiter 44 Titles Into \"" + folder + "/ptstext.tab\"");
  Do("Open Table \"" + folder + "/ptstext.tab\" As t");
  Do("Commit Table t As \"" + folder + "/src.tab\"");
  Do("Close Table t");
  Do("Open Table \"" + folder + "/src.tab\" As src");
  Do("Create Map For src CoordSys Earth Projection 1, 0");
  Do("Update src Set obj = CreatePoint(x, y)");
  Do("Commit Table src");
}

TEST_F(MapBulkPointFiles, PointsSortedThroughWorkingFilesGiveTheSameCopy) {
  const std::string folder = cvtest::FreshFolder("bulk_points");
  MakePoints(folder, 10000);
  const std::string utm = " CoordSys Earth Projection 8, 104, \"m\", 3, 0, 0.9996, 500000, 0";
  for (const std::string &system : {std::string(), utm}) {
    SCOPED_TRACE(system);
    cv::SetMapBulkMemoryPoints(0);
    cv::SetIndexKeyRunBytes(0);
    cv::ResetSplitToggle();  // ties of one-by-one splits start alike for both copies
    Do("Commit Table src As \"" + folder + "/held.tab\"" + system);
    // 10,000 points, 250 kept in memory; runs of 40 entries: 250 runs, more than one merge;
    // the leaves' entries for the level above, 62 kept in memory, the rest filed.
    cv::SetMapBulkMemoryPoints(250);
    cv::SetIndexKeyRunBytes(40 * (24 + 16));
    cv::ResetSplitToggle();
    Do("Commit Table src As \"" + folder + "/filed.tab\"" + system);
    for (const char *ext : {".dat", ".map", ".id", ".tab"})
      EXPECT_TRUE(cvtest::FileBytes(folder + "/held" + ext) == cvtest::FileBytes(folder + "/filed" + ext)) << ext;
    EXPECT_GT(cvtest::FileBytes(folder + "/filed.map").size(), 10000u * 8);
    for (const auto &e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find("-sort-"), std::string::npos) << e.path();
    Do("Open Table \"" + folder + "/filed.tab\" As filed");
    EXPECT_EQ(cvtest::EvalText("TableInfo(filed, 8)"), "10000");
    Do("Close Table filed");
  }
}

}  // namespace map_bulk_points_test
}  // namespace
