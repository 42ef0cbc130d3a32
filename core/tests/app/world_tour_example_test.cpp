// The first run's example (examples/world-tour.sh, what ./run.sh runs) with this build's
// launcher: it says what it made, and the picture, the PDF and the workspace are there; the
// picture shows the title, the map and the legend, and the workspace makes the session again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_support.h"
#include "render/custom_symbols.h"
#include "test_support.h"

namespace {

TEST(WorldTourExample, MakesWhatItSaysAndTheWorkspaceComesBack) {
  const std::string dir = cvtest::FreshFolder("world_tour");
  const std::string out = dir + "/made";
  const std::string fixtures = cvtest::FixturePath("");
  const std::string env = "HOME='" + dir + "/home' CV_FIXTURES='" + fixtures + "'";
  const auto r = apptest::RunProgram("bash", "'" + std::string(CV_SOURCE_DIR) + "/examples/world-tour.sh' '" +
                                                 std::string(CV_BINARY_DIR) + "/bin/zodavozi' '" + out + "'",
                                     "", env, dir);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  for (const char *line : {"Opened countries (177 regions) and places (177 points)\n",
                           "Map window tour Map with the layers: tour (Ranges), tour (labelled)\n",
                           "Saved the layout as world-tour.png\n", "Printed the layout into world-tour.pdf\n",
                           "Saved the session as world-tour.wor\n", "Made in "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_EQ(cvtest::ReadWhole(out + "/world-tour.pdf").rfind("%PDF", 0), 0u);
  // The picture is the page (8.5 by 11 inches at 96 dpi): ink in the title band, the map
  // frame and the legend frame, paper below them.
  const std::string bytes = cvtest::ReadWhole(out + "/world-tour.png");
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h, &pixels));
  ASSERT_EQ(w, 816);
  ASSERT_EQ(h, 1056);
  auto ink = [&](double x1, double y1, double x2, double y2) {
    int n = 0;
    for (int y = static_cast<int>(y1 * 96); y < static_cast<int>(y2 * 96); ++y)
      for (int x = static_cast<int>(x1 * 96); x < static_cast<int>(x2 * 96); ++x)
        n += (pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  EXPECT_GT(ink(0.5, 0.5, 7.5, 0.95), 500);     // the title
  EXPECT_GT(ink(0.6, 1.1, 7.4, 5.3), 50000);    // the map
  EXPECT_GT(ink(0.6, 5.8, 3.4, 7.4), 1000);     // the legend
  EXPECT_EQ(ink(0.2, 7.8, 8.3, 10.8), 0);       // paper
  // The workspace restores without a word.
  const auto back = apptest::RunLauncher("'" + out + "/world-tour.wor'", "Print NumTables()\n", "HOME='" + dir + "/home'", out);
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "3\n") << back.err;
}

}  // namespace
