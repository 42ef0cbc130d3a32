// A theme legend embedded in its map prints with the map: the printed page differs from
// the page printed without it by a block of about the legend's size, the rest of the map
// left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "test_support.h"
#include "themes/theme_legend.h"
#include "output/window_print.h"
#include "pdf_support.h"
#include "windows/registry/window_registry.h"

namespace {

unsigned LegendPrintRun(const std::string &text) {
  cv::ClearErrors();
  cv::RunStatementQuiet(text.c_str(), 0);
  const unsigned id = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return id;
}

TEST(LegendPrinting, EmbeddedLegendPrintsWithItsMap) {
  cv::SetSystemPrintersEnabled(false);
  cv::SetErrorReportMode(2);
  const std::string dir = cvtest::FreshFolder("legend_print");
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    std::filesystem::copy_file(cvtest::FixturePath(std::string("us/states") + ext), dir + "/states" + ext);
  ASSERT_EQ(LegendPrintRun("Open Table \"" + dir + "/states.tab\" As legend_states"), 0u);
  ASSERT_EQ(LegendPrintRun("Map From legend_states Width 6 Units \"in\" Height 4 Units \"in\""), 0u);
  const cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  const std::string id = std::to_string(static_cast<long long>(map));
  ASSERT_EQ(LegendPrintRun("Shade 1 With area_sqdeg Ranges 0 : 2 Brush (2, 16711680, 16777215), "
                           "2 : 300 Brush (2, 255, 16777215)"),
            0u);
  const std::string without = dir + "/without.pdf", with = dir + "/with.pdf";
  ASSERT_EQ(LegendPrintRun("PrintWin Window " + id + " File \"" + without + "\" Overwrite"), 0u);
  ASSERT_EQ(LegendPrintRun("Set Next Document Parent " + id + " Style 1"), 0u);
  ASSERT_EQ(LegendPrintRun("Create Legend From Window " + id), 0u);
  ASSERT_EQ(LegendPrintRun("PrintWin Window " + id + " File \"" + with + "\" Overwrite"), 0u);

  outputtest::RenderedPage a, b;
  ASSERT_TRUE(outputtest::RenderPdf(without, &a));
  ASSERT_TRUE(outputtest::RenderPdf(with, &b));
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  const int w1 = static_cast<int>(std::ceil(a.width)), h1 = static_cast<int>(std::ceil(a.height));
  // The pixels the legend changed lie in one block near the map's top left.
  long differing = 0;
  int right = 0, bottom = 0;
  for (int y = 0; y < h1; ++y)
    for (int x = 0; x < w1; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        ++differing;
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(differing, 500);
  EXPECT_LT(right, w1 / 2);
  EXPECT_LT(bottom, h1 / 2);

  LegendPrintRun("Close All");
  cv::CloseAllAppWindows();
  cv::SetErrorReportMode(1);
}

}  // namespace
