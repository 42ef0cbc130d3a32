// Register Table of an image as a raster or grid table: the .TAB it writes, and the input
// that writes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "grid_engine_support.h"
#include "raster_table_support.h"
#include "rasters/raster_tables.h"
#include "tables/open_tables.h"
#include "test_support.h"

namespace {
namespace raster_table_register_test {

namespace fs = std::filesystem;

// There is no closing step after each test, so a test that opens a table has to close it itself.
// Most of the tests only register and then read the files.
class RasterTableRegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("raster_register");
    // The image is copied under another name and without its world file, so the positions can come
    // only from the ControlPoints in the statement.
    fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/world.png", folder_ + "/img.png");
    cv::ClearErrors();
  }
  // Without an Into clause in the rest, the table is written as img.TAB beside the image, the file
  // the tests look for.
  std::string Register(const std::string &rest) {
    return "Register Table \"" + folder_ + "/img.png\" Type \"RASTER\" " + rest;
  }
  std::string folder_;
};

TEST_F(RasterTableRegisterTest, PointsAreWrittenInOrderWithTheirPixels) {
  ASSERT_EQ(cvtest::RunText(Register("ControlPoints (10.25, 50) (0, 0), (20, 50) (640, 0), (20, 40) (640, 480) "
                                       "CoordSys Earth Projection 1, 104")),
            1)
      << cvtest::FirstErrorText();
  // The whole file is compared, so the order of the lines and the commas count too: each point but
  // the last ends with one. The Units line is not in the statement; it follows from the system,
  // degree here and m for the projected table below.
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/img.TAB"),
            "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \"img.png\"\n"
            "  Type \"RASTER\"\n"
            "  (10.25,50) (0,0) Label \"Point 1\",\n"
            "  (20,50) (640,0) Label \"Point 2\",\n"
            "  (20,40) (640,480) Label \"Point 3\"\n"
            "  CoordSys Earth Projection 1, 104\n"
            "  Units \"degree\"\n");
  // Into a named .TAB (the extension added), projected.
  ASSERT_EQ(cvtest::RunText(Register("ControlPoints (500000, 4100000) (0, 0), (501000, 4100000) (100, 0), "
                                       "(501000, 4099000) (100, 100) CoordSys Earth Projection 8, 104, \"m\", -117, 0, "
                                       "0.9996, 500000, 0 Into \"" + folder_ + "/g\"")),
            1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/g.TAB"),
            "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \"img.png\"\n"
            "  Type \"RASTER\"\n"
            "  (500000,4100000) (0,0) Label \"Point 1\",\n"
            "  (501000,4100000) (100,0) Label \"Point 2\",\n"
            "  (501000,4099000) (100,100) Label \"Point 3\"\n"
            "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n"
            "  Units \"m\"\n");
  // What was written reads back as it was written.
  EXPECT_EQ(cvtest::RewriteRasterTab(folder_ + "/g.TAB", folder_ + "/g2.tab"), cvtest::ReadWhole(folder_ + "/g.TAB"));
  // As a grid (the grid engine reads the image's one band of values): the grid's style line.
  cv::ClearErrors();
  // This Into name already has an extension, and it is kept as given, in small letters, where the
  // bare name g above received .TAB.
  EXPECT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/img.png\" Type \"GRID\" ControlPoints (0, 10) (0, 0), "
                              "(10, 10) (10, 0), (10, 0) (10, 10) CoordSys Earth Projection 1, 104 Into \"" + folder_ +
                              "/grid.tab\""),
            1)
      << cvtest::FirstErrorText();
  // A grid is still written with Type "RASTER". What sets it apart from the image tables above is
  // version 500 and the RasterStyle 6 1 line.
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/grid.tab"),
            "!table\n!version 500\n!charset WindowsLatin1\n\nDefinition Table\n  File \"img.png\"\n"
            "  Type \"RASTER\"\n"
            "  (0,10) (0,0) Label \"Point 1\",\n"
            "  (10,10) (10,0) Label \"Point 2\",\n"
            "  (10,0) (10,10) Label \"Point 3\"\n"
            "  CoordSys Earth Projection 1, 104\n"
            "  Units \"degree\"\n"
            "  RasterStyle 6 1\n");
}

TEST_F(RasterTableRegisterTest, UnusablePointsWriteNothing) {
  // A usable third point, shared by the cases with one bad point, so that the bad point alone can
  // be the cause of the refusal.
  const std::string third = "(20, 40) (640, 480)";
  // Points can fail to fix a transform on either side. In the second case positions and pixels
  // both lie on a line; in the third the positions (0, 0), (10, 0), (20, 20) form a triangle, but
  // the pixels all lie in row 0.
  struct Case {
    const char *name;
    std::string points;
    unsigned error;
  } cases[] = {
      {"too large to write", "(1e308, 50) (0, 0), (20, 50) (640, 0), " + third, cv::kMsgRasterBadControlPoint},
      {"on one line", "(0, 0) (0, 0), (10, 10) (100, 100), (20, 20) (200, 200)", cv::kMsgRasterRegistrationNoTransform},
      {"pixels on one line", "(0, 0) (0, 0), (10, 0) (100, 0), (20, 20) (200, 0)", cv::kMsgRasterRegistrationNoTransform},
      {"two points", "(10, 50) (0, 0), (20, 50) (640, 0)", cv::kMsgRasterTooFewPoints},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(Register("ControlPoints " + c.points + " CoordSys Earth Projection 1, 104")), 0);
    EXPECT_EQ(cvtest::RasterErrorId(), c.error) << cvtest::FirstErrorText();
    // All the cases aim at the same img.TAB, so a file left by one of them would also fail those
    // that follow.
    EXPECT_FALSE(fs::exists(folder_ + "/img.TAB"));
  }
  // A position that is not a number (no statement makes one; a program's caller could).
  cv::ClearErrors();
  cv::ControlPoint nan[3];
  nan[0].mapX = std::nan("");
  nan[1].mapX = 20;
  nan[1].pixelX = 640;
  nan[2].mapX = 20;
  nan[2].mapY = 40;
  nan[2].pixelY = 480;
  // The writer is called directly, past the statement, and has to check the numbers itself: it
  // returns 0 and reports the same error as for a position too large to write.
  EXPECT_EQ(cv::WriteRasterTableFile((folder_ + "/img.png").c_str(), (folder_ + "/img.TAB").c_str(), cv::kRasterImage,
                                     0, nullptr, nan, 3),
            0);
  EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgRasterBadControlPoint);
  EXPECT_FALSE(fs::exists(folder_ + "/img.TAB"));
  // Pixels beyond what an integer holds do not read as pixels.
  cv::ClearErrors();
  // 4294967296 is 2 to the power 32. Cut down to 32 bits it would become 0 and put the second
  // point on the pixel of the first, so it has to be refused and not wrapped.
  EXPECT_EQ(cvtest::RunText(Register("ControlPoints (10, 50) (0, 0), (20, 50) (4294967296, 0), " + third +
                                       " CoordSys Earth Projection 1, 104")),
            0);
  EXPECT_NE(cvtest::FirstErrorText(), "");
  EXPECT_FALSE(fs::exists(folder_ + "/img.TAB"));
}

TEST_F(RasterTableRegisterTest, AMissingImageIsNamed) {
  cv::ClearErrors();
  // The points and the system are usable, which leaves the missing file as the only reason to
  // refuse.
  EXPECT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/none.png\" Type \"RASTER\" ControlPoints "
                              "(10, 50) (0, 0), (20, 50) (640, 0), (20, 40) (640, 480) CoordSys Earth Projection 1, 104"),
            0);
  EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgRasterImageMissing);
  EXPECT_NE(cvtest::FirstErrorText().find(folder_ + "/none.png"), std::string::npos) << cvtest::FirstErrorText();
  EXPECT_FALSE(fs::exists(folder_ + "/none.TAB"));
}

// An image whose format's extension is not a table kind's (an ASCII grid) gets its .TAB
// beside it under its base name; as a grid, the grid engine gives its corners and the
// table opens as a grid.
TEST_F(RasterTableRegisterTest, AnAsciiGridIsRegisteredUnderItsBaseName) {
  // The grid is registered twice, as an image under its default name and then as a grid into a
  // name of its own, so the second .TAB does not replace the first.
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/area.asc", folder_ + "/area.asc");
  const std::string utm = " CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0";
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/area.asc\" Type \"RASTER\"" + utm), 1)
      << cvtest::FirstErrorText();
  EXPECT_TRUE(fs::exists(folder_ + "/area.TAB"));
  // The extension is replaced and not added to.
  EXPECT_FALSE(fs::exists(folder_ + "/area.asc.TAB"));
  ASSERT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/area.asc\" Type \"GRID\"" + utm + " Into \"" +
                              folder_ + "/grid\""),
            1)
      << cvtest::FirstErrorText();
  const std::string grid = cvtest::ReadWhole(folder_ + "/grid.TAB");
  // Points 1 and 3 are opposite corners: 60 columns span 4700000 m from west to east and 40 rows
  // span 3000000 m from north to south.
  EXPECT_NE(grid.find("  (-2400000,3200000) (0,0) Label \"Point 1\",\n"), std::string::npos) << grid;
  EXPECT_NE(grid.find("  (2300000,200000) (60,40) Label \"Point 3\",\n"), std::string::npos) << grid;
  EXPECT_NE(grid.find("  RasterStyle 6 1\n"), std::string::npos) << grid;
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/grid\" As reg_grid"), 1) << cvtest::FirstErrorText();
  // The table is closed here because the fixture does not do it.
  cvtest::RunText("Close Table reg_grid");
}

// A grid registered from its own georeference is placed as GDAL places it, whichever way
// its rows run: map positions fall in the cells gdallocationinfo -geoloc finds
// (scripts/make_grid_location_references.sh), a grid stored south up included.
TEST_F(RasterTableRegisterTest, AGridIsPlacedAsItsGeoreferenceSays) {
  // Both files are registered into the same placed.TAB under the same alias, so the table must be
  // closed at the end of each round before the next one writes it again.
  for (const char *file : {"heights_f32.tif", "south_up.tif"}) {
    SCOPED_TRACE(file);
    fs::copy_file(cvtest::GridFixture(file), folder_ + "/" + file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/" + file + "\" Type \"GRID\" Into \"" + folder_ +
                              "/placed\""),
              1)
        << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/placed\" As placed"), 1) << cvtest::FirstErrorText();
    const cv::RasterTableRecord *record = cv::GetTableRasterRecord(cv::FindTable("placed"));
    ASSERT_NE(record, nullptr);
    // Each line holds x, y, column, row and value, or has the word "outside" in place of the
    // column.
    std::ifstream in(cvtest::GridFixture(std::string(file) + ".locations"));
    ASSERT_TRUE(in.good());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
      SCOPED_TRACE(line);
      std::istringstream words(line);
      double x = 0, y = 0, px = -1, py = -1;
      // These are read as words because the column may be "outside" and the value "none"; they are
      // turned into numbers only where a cell is expected.
      std::string column, row, value;
      words >> x >> y >> column >> row >> value;
      // The conversion has to succeed for positions off the grid as well; whether the pixel lies
      // on the grid is decided below.
      ASSERT_TRUE(cv::RasterCoordsToPixel(record, x, y, &px, &py));
      // Rounding down matters just outside the left and top edges: -0.3 becomes -1, while a plain
      // cast would give 0 and count it as the first cell.
      const int c = static_cast<int>(std::floor(px)), r = static_cast<int>(std::floor(py));
      const bool inside = c >= 0 && r >= 0 && c < record->width && r < record->height;
      // Counted before the outside lines are skipped, so that they are part of the total checked
      // after the loop.
      ++count;
      if (column == "outside") {
        EXPECT_FALSE(inside);
        continue;
      }
      ASSERT_TRUE(inside);
      EXPECT_EQ(c, std::stoi(column));
      EXPECT_EQ(r, std::stoi(row));
      // The cell is named by column and then row, both counted from 0. Only whether it is empty is
      // compared; a value other than "none" is not checked against the grid.
      const std::string at = "(placed, " + std::to_string(c) + ", " + std::to_string(r) + ")";
      EXPECT_EQ(cvtest::RasterEval("IsGridCellNull" + at), value == "none" ? "T" : "F");
    }
    // A reference file that is empty or cut short would otherwise pass with few comparisons or
    // none.
    EXPECT_EQ(count, 8);
    ASSERT_EQ(cvtest::RunText("Close Table placed"), 1);
  }
}

// Positions from a world file that cannot be degrees, with no system named anywhere: the
// statement asks for the system and writes nothing.
TEST_F(RasterTableRegisterTest, AWorldFileInMetresNeedsItsSystem) {
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/photo.jpg", folder_ + "/photo.jpg");
  // The world file keeps the image's base name, so its positions are found. That is why the error
  // expected is the missing system and not a missing georeference.
  fs::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/photo.wld", folder_ + "/photo.wld");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Register Table \"" + folder_ + "/photo.jpg\" Type \"RASTER\""), 0);
  EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgRasterNoCoordSys) << cvtest::FirstErrorText();
  EXPECT_FALSE(fs::exists(folder_ + "/photo.TAB"));
}

}  // namespace raster_table_register_test
}  // namespace
