// The picture of a browser saved through the launcher: a column that does not fit whole
// is drawn as far as it fits, as the window shows it, instead of leaving a blank strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_support.h"
#include "render/custom_symbols.h"
#include "test_support.h"

namespace {

TEST(BrowserPicture, AColumnThatDoesNotFitWholeIsDrawnToTheEdge) {
  const std::string dir = cvtest::FreshFolder("browser_picture");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string png = dir + "/partial.png";
  // Three inches hold the code column and a part of the name column.
  const std::string statements = "Open Table \"" + countries + "\"\n"
                                 "Browse * From countries Width 3 Units \"in\" Height 2 Units \"in\"\n"
                                 "Save Window FrontWindow() As \"" + png + "\" Type \"PNG\"\n";
  const auto r = apptest::RunLauncher("", statements, "HOME='" + dir + "/home'", dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = cvtest::ReadWhole(png);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h, &pixels));
  ASSERT_GT(w, 100);
  // Ink in each sixth of the picture's width, the last one too: the cut column's header,
  // grid and texts.
  for (int part = 0; part < 6; ++part) {
    int ink = 0;
    for (int y = 0; y < h; ++y)
      for (int x = part * w / 6; x < (part + 1) * w / 6; ++x)
        ink += (pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(ink, 20) << "part " << part << " of the picture is blank: " << png;
  }
}

}  // namespace
