// TextSize against map windows: a map text shows at the size that fits its frame in the
// map's display, so a frame twice as tall, or a view half as wide, doubles it; the refusals
// of objects that are no text, of texts with a point size of their own (layout texts) and
// of windows that are no map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "map_support.h"
#include "test_support.h"

using namespace maptest;

namespace {

class MapTextFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    ASSERT_EQ(RunMap("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\""), 1);
    ASSERT_EQ(RunMap("Map From countries Width 4 Units \"in\" Height 3 Units \"in\""), 1);
    ASSERT_EQ(RunMap("Set Map Center (0, 0) Zoom 360 Units \"degree\""), 1);
    for (const char *s : {"Dim t1 As Object", "Dim t2 As Object", "Dim p As Object",
                          "Create Text Into Variable t1 \"Hello\" (0, 0) (20, 5)",
                          "Create Text Into Variable t2 \"Hello\" (0, 0) (40, 10)",
                          "Create Point Into Variable p (1, 2)"})
      ASSERT_EQ(RunMap(s), 1) << s;
  }
  void TearDown() override {
    RunMap("Undim t1");
    RunMap("Undim t2");
    RunMap("Undim p");
    CloseAll();
  }
  double Size(const std::string &object) {
    const std::string text = Eval("TextSize(FrontWindow(), " + object + ")");
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    return std::atof(text.c_str());
  }
};

TEST_F(MapTextFunctions, SizeFollowsTheFrameAndTheZoom) {
  const double small = Size("t1");
  const double large = Size("t2");
  EXPECT_GT(small, 1.0);
  EXPECT_NEAR(large / small, 2.0, 0.25);
  ASSERT_EQ(RunMap("Set Map Zoom 180 Units \"degree\""), 1);
  EXPECT_NEAR(Size("t1") / small, 2.0, 0.25);
}

TEST_F(MapTextFunctions, RefusalsNameTheFault) {
  EXPECT_EQ(Eval("TextSize(FrontWindow(), p)"), "error 651");
  EXPECT_EQ(Eval("TextSize(FrontWindow(), 3)"), "error 305");
  EXPECT_EQ(Eval("TextSize(123456, t1)"), "error 648");
  ASSERT_EQ(RunMap("Alter Object t1 Info 2, MakeFont(\"Arial\", 0, 12, 0, 16777215)"), 1);
  EXPECT_EQ(Eval("TextSize(FrontWindow(), t1)"), "error 315") << "a text with its own point size";
}

}  // namespace
