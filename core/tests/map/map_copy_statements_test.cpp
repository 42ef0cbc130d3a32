// The statements that copy a map window (the map's information code 27) run again make a
// window with the same layers, view, units and layer settings; Set Map Container Zoom
// keeps the display scale factor (1 as none) and refuses a negative one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "map_support.h"
#include "map_window.h"
#include "test_support.h"

using namespace maptest;

namespace {

class MapCopyStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(line);
  return out;
}

TEST_F(MapCopyStatements, RunAgainTheyMakeTheSameMap) {
  for (const char *s : {"Map From places, states Width 5 Units \"in\" Height 3.5 Units \"in\"",
                        "Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 29.5, 45.5, 0, 0",
                        "Set CoordSys Earth",
                        "Set Map Center (-98, 39) Zoom 1800 Units \"km\" Distance Units \"km\" Area Units \"sq km\" "
                        "Display Position",
                        "Set Map Layer 2 Display Global Global Brush (2, 255, 0) Pen (2, 2, 16711680) Alpha 200",
                        "Set Map Layer 1 Zoom (0, 5000) Units \"mi\" On Selectable Off",
                        "Set Map Layer 2 Editable On",
                        "Set Map Container Zoom 1.5"}) {
    unsigned error = 0;
    ASSERT_EQ(RunMap(s, &error), 1) << s << " error " << error;
  }
  const std::string first = Id(FrontMap());
  cv::MapWindowRecord *original = FrontMapRecord();
  std::string text;
  ASSERT_EQ(cv::MapWindowStatementsText(FrontMap(), original, &text), 1);
  // The language reaches the same text.
  const std::string printed = Eval("ZarareVave(" + first + ", 27)");
  EXPECT_EQ(printed.rfind("Map From places, states", 0), 0u) << printed;

  // Run as the user would type it, in another coordinate system in force: the centre is
  // written in the system in force when the text was made.
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 4u) << text;
  for (const std::string &line : lines) {
    unsigned error = 0;
    ASSERT_EQ(RunMap(line, &error), 1) << line << " error " << error;
  }
  const std::string second = Id(FrontMap());
  ASSERT_NE(second, first);
  cv::MapWindowRecord *copy = FrontMapRecord();
  // Zoom and view corners agree to well below a metre (the centre goes through the
  // projection and back); the other answers exactly.
  for (int code : {1, 3, 4, 5, 6, 9, 10, 12, 13, 15}) {
    SCOPED_TRACE(code);
    const std::string a = Eval("ZarareVave(" + first + ", " + std::to_string(code) + ")");
    const std::string b = Eval("ZarareVave(" + second + ", " + std::to_string(code) + ")");
    if (code <= 6) {
      EXPECT_NEAR(std::stod(a), std::stod(b), 1e-6);
    } else {
      EXPECT_EQ(a, b);
    }
  }
  EXPECT_EQ(Eval("ZarareVave(" + second + ", 12)"), "km");
  EXPECT_EQ(Eval("ZarareVave(" + second + ", 13)"), "sq km");
  for (int layer : {1, 2})
    for (int code : {1, 2, 3, 4, 5, 6, 9, 11, 12, 39}) {
      SCOPED_TRACE(std::to_string(layer) + "/" + std::to_string(code));
      const std::string tail = ", " + std::to_string(layer) + ", " + std::to_string(code) + ")";
      EXPECT_EQ(Eval("LayerInfo(" + first + tail), Eval("LayerInfo(" + second + tail));
    }
  EXPECT_EQ(Eval("LayerInfo(" + second + ", 2, 9)"), "2");  // display global
  EXPECT_TRUE(cv::CoordSysEqualWithAffine(&original->cs, &copy->cs, 0));
  EXPECT_DOUBLE_EQ(copy->displayScaleFactor, 1.5);
  EXPECT_EQ(copy->clientWidth, original->clientWidth);
  EXPECT_EQ(copy->clientHeight, original->clientHeight);
}

TEST_F(MapCopyStatements, ContainerZoom) {
  ASSERT_EQ(RunMap("Map From states"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  EXPECT_EQ(map->displayScaleFactor, 0.0);
  ASSERT_EQ(RunMap("Set Map Container Zoom 2"), 1);
  EXPECT_EQ(map->displayScaleFactor, 2.0);
  ASSERT_EQ(RunMap("Set Map Container Zoom 1"), 1);
  EXPECT_EQ(map->displayScaleFactor, 0.0) << "1 is kept as none";
  unsigned error = 0;
  EXPECT_EQ(RunMap("Set Map Container Zoom -1", &error), 0);
  EXPECT_EQ(error, 59504u);
  EXPECT_EQ(RunMap("Set Map Container 2", &error), 0);
  EXPECT_EQ(map->displayScaleFactor, 0.0);
}

}  // namespace
