// Damaged grid files as a user meets them through the launcher: one whose header declares
// blocks far larger than its grid, or a text grid whose values are short or damaged, is
// refused at its open, the file and the reason named; one whose block GDAL cannot read
// opens, and drawing it names the file and GDAL's reason instead of an engine's error
// number. Files by scripts/make_damaged_grid_fixtures.py, the text grids by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace damaged_raster_launcher_test {

namespace fs = std::filesystem;

std::string Bad(const std::string &name) { return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/bad/" + name; }

TEST(DamagedRasterLauncher, ADamagedGridSaysWhichFileAndWhy) {
  const std::string folder = cvtest::FreshFolder("damaged-raster-launcher");
  for (const char *name : {"oversized_blocks.img", "false_compression.img"})
    fs::copy_file(Bad(name), folder + "/" + name);
  // Text grids whose values stop short of their header's size, or hold a word that is no
  // number: GDAL read the rows before each row again for every cell, seconds for these few
  // bytes (hours for larger ones).
  const std::string header = "ncols 60\nnrows 40\nxllcorner 0\nyllcorner 0\ncellsize 10\nNODATA_value -9999\n";
  cvtest::WriteWhole(folder + "/short_values.asc", header + "-9999 1 2 3\n4 5\n");
  cvtest::WriteWhole(folder + "/word_values.asc", header + "-9999 1 2 3\n4 5 ,c128,pixelType\n");
  const struct {
    const char *file;
    const char *said;   // the message the run gives
  } cases[] = {
      {"oversized_blocks.img",
       "could not be opened: its header is damaged: it declares blocks of 8000 x 8000 cells for a grid of 6 x 5 cells"},
      {"false_compression.img",
       "could not be read: " },
      {"short_values.asc", "could not be opened: its values are short: it holds 6 of the 60 x 40 its header declares"},
      {"word_values.asc",
       "could not be opened: its values are damaged: line 8 holds \",c128,pixelType\", which is no number"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = folder + "/" + c.file;
    const std::string tab = file.substr(0, file.size() - 4) + ".TAB";
    const auto r = apptest::RunLauncher(
        "",
        "Register Table \"" + file + "\" Type \"GRID\" CoordSys Earth Projection 1, 104 Into \"" + tab + "\"\n"
        "Open Table \"" + tab + "\" As g\n"
        "Map From g\n"
        "Save Window FrontWindow() As \"" + folder + "/map.png\" Type \"PNG\"\n",
        "", folder);
    const std::string messages = apptest::MessageTexts(r.err);
    EXPECT_NE(messages.find("The raster file " + file + " " + c.said), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Raster engine error"), std::string::npos) << messages;
    if (std::string(c.file) == "false_compression.img") {
      // GDAL's own words for the block it could not read.
      EXPECT_NE(messages.find("Not enough bytes in compressed block"), std::string::npos) << messages;
    }
  }
}

}  // namespace damaged_raster_launcher_test
}  // namespace
