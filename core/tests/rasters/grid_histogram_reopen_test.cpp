// A grid object opened again on its file after the file changed range: its histogram counts the
// new values in the new range's bins.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "rasters/grid_files.h"
#include "test_support.h"

namespace {
namespace grid_histogram_reopen_test {

void WriteAsciiGrid(const std::string &path, int side, double step) {
  std::ofstream out(path);
  out << "ncols " << side << "\nnrows " << side << "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) out << (c ? " " : "") << (r * side + c) * step;
    out << "\n";
  }
}

// A grid object opened again on a grid of another range (a grid made anew, or shaded and read
// again) counts the new values in the new range's bins: its histogram's scale follows the range.
TEST(GridHistogramReopen, HistogramFollowsTheNewRange) {
  const std::string folder = cvtest::FreshFolder("grid_histogram_reopen");
  WriteAsciiGrid(folder + "/grid.asc", 10, 0.1);  // 0 .. 9.9
  cv::CCVReadOnlyGrid grid;
  ASSERT_TRUE(grid.AllocInflections());
  ASSERT_TRUE(grid.Open((folder + "/grid.asc").c_str()));
  ASSERT_NE(grid.Histogram(), nullptr);
  EXPECT_NEAR(grid.Histogram()->ValueAtPercent(50), 4.95, 0.1);
  WriteAsciiGrid(folder + "/grid.asc", 10, 10);  // 0 .. 990
  ASSERT_TRUE(grid.Open((folder + "/grid.asc").c_str()));
  const cv::GridHistogram *h = grid.Histogram();
  ASSERT_NE(h, nullptr);
  EXPECT_DOUBLE_EQ(h->Maximum(), 990);
  EXPECT_DOUBLE_EQ(h->Scale(), 1000.0 / 990);
  EXPECT_EQ(h->Total(), 100u);
  EXPECT_NEAR(h->ValueAtPercent(50), 495, 10);
  EXPECT_NEAR(h->PercentOfValue(250), 25, 1.5);
}

}  // namespace grid_histogram_reopen_test
}  // namespace
