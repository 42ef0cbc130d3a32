// A map window's display quality (Set Window ... Enhanced, Smooth): kept per window,
// answered by WindowInfo, refused for windows that do not draw with one, and used by the
// map's drawing (antialiased vectors).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialogs/dialog_controls.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapSmoothing : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

std::string Quality(const std::string &window) {
  std::string all;
  for (int code = 45; code <= 48; ++code)
    all += PrintValue("WindowInfo(" + window + ", " + std::to_string(code) + ")") + (code < 48 ? "," : "");
  return all;
}

TEST_F(MapSmoothing, SettingsAreKeptPerWindowAndAnswered) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  const std::string w = Id(FrontMap());
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  const std::string other = Id(FrontMap());
  EXPECT_EQ(Quality(w), "F,none,none,none");
  struct Step {
    const char *clauses;  // after "Set Window w "
    unsigned error;
    const char *quality;  // WindowInfo 45 to 48 afterwards
  } steps[] = {
      {"Enhanced On Smooth Vector Antialias", 0, "T,none,none,antialias"},
      {"Smooth Image High Text Antialias", 0, "T,antialias,high,antialias"},
      {"Smooth Image Medium", 766, "T,antialias,high,antialias"},
      {"Smooth", 766, "T,antialias,high,antialias"},
      {"Smooth Text None Image Low", 0, "T,none,low,antialias"},
      // Off keeps the smoothing for when it is on again.
      {"Enhanced Off", 0, "F,none,low,antialias"},
  };
  for (const Step &s : steps) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement("Set Window " + w + " " + s.clauses, &error), s.error ? 0 : 1) << s.clauses;
    EXPECT_EQ(error, s.error) << s.clauses;
    EXPECT_EQ(Quality(w), s.quality) << s.clauses;
  }
  EXPECT_EQ(Quality(other), "F,none,none,none");
  // A window that draws no map, layout or browser has no display quality.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Window Message Enhanced On", &error), 0);
  EXPECT_EQ(error, 823u);
  // The statement the display options dialogs compose runs on the front window.
  cv::SmoothingSettings before{}, now{};
  now.enhanced = 1;
  now.image = 2;
  char text[256];
  cv::ComposeSmoothingStatement(&now, &before, text, sizeof text);
  EXPECT_EQ(RunStatement(text, &error), 1) << text << ": " << error;
  EXPECT_EQ(Quality(other), "T,none,high,none");
}

std::size_t DistinctColours(cv::FwObject target) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  std::set<std::uint32_t> seen;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) seen.insert(cv::GetDrawPixel(target, x, y) & 0xFFFFFFu);
  return seen.size();
}

// Drawn plainly, the states show the few colours of their styles; with vectors smoothed
// their edges blend into the background.
TEST_F(MapSmoothing, EnhancedMapsDrawAntialiased) {
  ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  const cv::FwObject window = FrontMap();
  const std::string w = Id(window);
  const std::size_t plain = DistinctColours(cv::GetOffscreenTarget(window));
  ASSERT_EQ(RunStatement("Set Window " + w + " Enhanced On Smooth Vector Antialias"), 1);
  const std::size_t smooth = DistinctColours(cv::GetOffscreenTarget(window));
  EXPECT_GT(smooth, plain + 10) << plain << " " << smooth;
  ASSERT_EQ(RunStatement("Set Window " + w + " Enhanced Off"), 1);
  EXPECT_EQ(DistinctColours(cv::GetOffscreenTarget(window)), plain);
}

}  // namespace
