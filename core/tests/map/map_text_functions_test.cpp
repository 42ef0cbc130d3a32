// CreateText and TextSize against a map's display: a text made for the current font's point
// size shows at that size at the zoom it was made for, and at twice or half the size when
// the map zooms in or out; the anchor position and offset place it around the point; the
// object drawn into the map lands where it was asked for; bad arguments get their messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "tables/table_record.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapText : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

double Number(const std::string &expression) {
  const std::string text = PrintValue(expression);
  EXPECT_EQ(text.rfind("error", 0), std::string::npos) << expression << " -> " << text;
  return std::atof(text.c_str());
}

// The map at a zoom, the text made at 12 points, its size read at other zooms: the size
// follows the zoom (a whole point either way: sizes are fitted to whole pixels of height).
TEST_F(MapText, TheSizeOfATextFollowsTheZoom) {
  struct Case {
    const char *map;      // Map From and the view
    double x, y, angle;
  } cases[] = {
      {"Map From states Width 6 Units \"in\" Height 4 Units \"in\"", -98, 39, 0},   // Albers
      {"Map From states Width 6 Units \"in\" Height 4 Units \"in\"", -98, 39, 30},
      {"Map From countries Width 6 Units \"in\" Height 4 Units \"in\"", 10, 45, 0},  // lon/lat
      {"Map From countries Width 6 Units \"in\" Height 4 Units \"in\"", 10, 45, 75},
  };
  const struct {
    double zoom, size;
  } zooms[] = {{2500, 12}, {1250, 24}, {5000, 6}, {625, 48}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.map) + " angle " + std::to_string(c.angle));
    ASSERT_EQ(RunStatement(c.map), 1);
    ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
    const std::string centre = "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
    ASSERT_EQ(RunStatement("Set Map Center " + centre + " Zoom 2500 Units \"mi\""), 1);
    ASSERT_EQ(RunStatement("Set Style Font (\"Arial\", 0, 12, 0)"), 1);
    RunStatement("Dim t As Object");  // kept from an earlier test when there was one
    ASSERT_EQ(RunStatement("t = CreateText(FrontWindow(), " + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ", \"Sample text\", " + std::to_string(c.angle) +
                     ", 5, 0)"),
              1);
    EXPECT_EQ(PrintValue("ObjectInfo(t, 1)"), "10");
    EXPECT_EQ(PrintValue("ObjectInfo(t, 3)"), "Sample text");
    EXPECT_NEAR(Number("ObjectGeography(t, 7)"), c.angle, 1e-9);
    for (const auto &z : zooms) {
      ASSERT_EQ(RunStatement("Set Map Zoom " + std::to_string(z.zoom) + " Units \"mi\""), 1);
      EXPECT_NEAR(Number("TextSize(FrontWindow(), t)"), z.size, z.size / 12 + 0.01) << z.zoom;
    }
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  }
}

// A text of 256 characters or more lies at angle 0 whatever angle is asked, as Create Text
// makes it; one of 255 takes the angle.
TEST_F(MapText, ALongTextIsNeverRotated) {
  ASSERT_EQ(RunStatement("Map From countries Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (10, 45) Zoom 2500 Units \"mi\""), 1);
  RunStatement("Dim t As Object");  // kept from an earlier test when there was one
  const struct {
    int length;
    double angle;
  } cases[] = {{300, 0}, {256, 0}, {255, 45}, {10, 45}};
  for (const auto &c : cases) {
    const std::string text = "String$(" + std::to_string(c.length) + ", \"a\")";
    ASSERT_EQ(RunStatement("t = CreateText(FrontWindow(), 10, 45, " + text + ", 45, 5, 0)"), 1) << c.length;
    EXPECT_NEAR(Number("ObjectGeography(t, 7)"), c.angle, 1e-9) << c.length;
  }
}

// Anchor positions put the text around the point: to its left, right, above or below, or
// across it; the offset moves it away from the point.
TEST_F(MapText, AnchorPositionAndOffsetPlaceTheText) {
  ASSERT_EQ(RunStatement("Map From countries Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (10, 45) Zoom 2500 Units \"mi\""), 1);
  RunStatement("Dim t As Object");  // kept from an earlier test when there was one
  // -1: the text lies wholly below/left of the point, 1 wholly above/right, 0 across it.
  struct Case {
    int anchor, sideX, sideY;
  } cases[] = {{0, 0, 0}, {1, -1, 1}, {2, 0, 1}, {3, 1, 1}, {4, -1, 0},
               {5, 1, 0}, {6, -1, -1}, {7, 0, -1}, {8, 1, -1}};
  auto side = [](double lo, double hi, double at) { return lo >= at - 1e-6 ? 1 : hi <= at + 1e-6 ? -1 : 0; };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement("t = CreateText(FrontWindow(), 10, 45, \"Text\", 0, " + std::to_string(c.anchor) + ", 0)"), 1);
    const double x1 = Number("ObjectGeography(t, 1)"), y1 = Number("ObjectGeography(t, 2)");
    const double x2 = Number("ObjectGeography(t, 3)"), y2 = Number("ObjectGeography(t, 4)");
    EXPECT_EQ(side(x1, x2, 10), c.sideX) << c.anchor;
    EXPECT_EQ(side(y1, y2, 45), c.sideY) << c.anchor;
  }
  ASSERT_EQ(RunStatement("t = CreateText(FrontWindow(), 10, 45, \"Text\", 0, 5, 0)"), 1);
  const double near = Number("ObjectGeography(t, 1)");
  ASSERT_EQ(RunStatement("t = CreateText(FrontWindow(), 10, 45, \"Text\", 0, 5, 40)"), 1);
  const double far = Number("ObjectGeography(t, 1)");
  // 40 points are 53.3 pixels at 96 per inch; 2,500 miles over 576 pixels make that 231
  // miles, 4.73 degrees of longitude at 45 N (69.17 miles x cos 45 a degree).
  EXPECT_NEAR(far - near, 4.73, 0.15);
}

// A text made by CreateText and put into the map's cosmetic table draws right of its point.
TEST_F(MapText, TheTextDrawsWhereItWasPlaced) {
  ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 38) Zoom 2500 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Create Point (-120, 30)"), 1);  // makes the cosmetic table
  cv::MapWindowRecord *map = FrontMapRecord();
  const std::string cosmetic = cv::GetMapCosmeticTable(map)->name;
  ASSERT_EQ(RunStatement("Set Style Font (\"Arial\", 1, 14, 255)"), 1);
  RunStatement("Dim t As Object");  // kept from an earlier test when there was one
  ASSERT_EQ(RunStatement("t = CreateText(FrontWindow(), -98, 39, \"Kansas\", 0, 5, 0)"), 1);
  ASSERT_EQ(RunStatement("Insert Into " + cosmetic + " (Obj) Values (t)"), 1);
  cv::PaintMapWindow(FrontMap());
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  cv::DblPoint g{-98, 39}, m{};
  cv::GeographicToPreAffineNoDatum(&g, &m, &map->cs, 1);
  double fx = 0, fy = 0;
  cv::MapCoordsToPixel(map, &m, &fx, &fy);
  const int px = static_cast<int>(fx), py = static_cast<int>(fy);
  auto blue = [&](int x1, int x2) {
    long n = 0;
    for (int y = py - 12; y <= py + 12; ++y)
      for (int x = x1; x <= x2; ++x)
        if (cv::GetDrawPixel(bitmap, x, y) == 0x0000FF) ++n;
    return n;
  };
  EXPECT_GT(blue(px, px + 70), 40);
  EXPECT_EQ(blue(px - 70, px - 2), 0);
}

TEST_F(MapText, BadArgumentsAreRefused) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Open Window Message"), 1);
  RunStatement("Dim t As Object");  // kept from an earlier test when there was one
  RunStatement("Dim p As Object");  // kept from an earlier test when there was one
  ASSERT_EQ(RunStatement("Create Point Into Variable p (1, 2)"), 1);
  ASSERT_EQ(RunStatement("Create Text Into Variable t \"x\" (1, 2) (3, 4) Font (\"Arial\", 0, 12, 0)"), 1);
  const std::string map = Id(FrontMap());
  ASSERT_EQ(RunStatement("Layout"), 1);
  const std::string layout = Id(cv::GetTopWindowOfType(cv::kWinLayout));
  struct Case {
    std::string expression;
    std::string result;
  } cases[] = {
      {"CreateText(" + map + ", 1, 2, \"x\", 0, 9, 0)", "error 1346"},
      {"CreateText(" + map + ", 1, 2, \"x\", 0, -1, 0)", "error 1346"},
      {"CreateText(" + map + ", 1, 2, \"x\", 0, 1, 201)", "error 1347"},
      {"CreateText(" + map + ", 1, 2, \"\", 0, 1, 0)", "error 305"},
      {"CreateText(WindowID(1003), 1, 2, \"x\", 0, 1, 0)", "error 313"},
      {"CreateText(987654, 1, 2, \"x\", 0, 1, 0)", "error 590"},
      {"TextSize(" + map + ", p)", "error 651"},
      {"TextSize(" + map + ", t)", "error 315"},   // a text keeping its own point size
      {"TextSize(" + layout + ", t)", "12"},       // which a layout shows it at
      {"TextSize(" + layout + ", p)", "error 651"},
      {"TextSize(" + map + ", 3)", "error 305"},
      {"TextSize(987654, t)", "error 590"},
  };
  for (const Case &c : cases) EXPECT_EQ(PrintValue(c.expression), c.result) << c.expression;
}

}  // namespace
