// Set Map Clipping checked by drawing: an ellipse clips the states in each of the three
// modes. Display All cuts everything at the ellipse, texts included; Display PolyObj cuts
// lines and areas, draws points inside only and texts whole; Overlay draws each area's
// overlap with the ellipse (so its cut edge gets the area's border). Clipping off draws
// everything again, and the statement's errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapClipping : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

constexpr std::uint32_t kGreen = 0x00FF00, kBlack = 0x000000;

long Count(cv::FwObject target, int cx, int cy, int half, std::uint32_t colour) {
  long n = 0;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x)
      if ((cv::GetDrawPixel(target, x, y) & 0xFFFFFF) == colour) ++n;
  return n;
}

struct Pixel {
  int x, y;
};
Pixel At(double lon, double lat) {
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::DblPoint g{lon, lat}, m{};
  cv::GeographicToPreAffineNoDatum(&g, &m, &map->cs, 1);
  double fx = 0, fy = 0;
  cv::MapCoordsToPixel(map, &m, &fx, &fy);
  return Pixel{static_cast<int>(fx), static_cast<int>(fy)};
}

TEST_F(MapClipping, EachModeClipsAsItSays) {
  ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  const std::string w = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 38) Zoom 2500 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Brush (2, 65280, 0)"), 1);
  // A text across the ellipse's top, a point inside and one outside, in the cosmetic layer.
  ASSERT_EQ(RunStatement("Create Text \"Across the edge\" (-104, 43) (-80, 46)"), 1);
  ASSERT_EQ(RunStatement("Create Point (-100, 38) Symbol (34, 0, 18)"), 1);
  ASSERT_EQ(RunStatement("Create Point (-80, 30) Symbol (34, 0, 18)"), 1);
  EXPECT_EQ(PrintValue("ZarareVave(" + w + ", 24)"), "off");
  RunStatement("Dim e As Object");  // kept from an earlier test when there was one
  ASSERT_EQ(RunStatement("Create Ellipse Into Variable e (-110, 32) (-86, 44)"), 1);
  ASSERT_EQ(RunStatement("Set Map Clipping Object e"), 1);
  EXPECT_EQ(PrintValue("ZarareVave(" + w + ", 24)"), "on");  // setting the object switches it on
  const Pixel kansas = At(-98, 38.5), florida = At(-82, 28.5), inside = At(-100, 38),
              outside = At(-80, 30), textOut = At(-82, 44.4), bottom = At(-98, 32);
  struct Case {
    const char *using_;
    int mode;
    bool textOutside;  // the text's part outside the ellipse drawn
    bool cutEdge;      // the ellipse's edge drawn as the areas' border
  } cases[] = {
      {"Using Display All", 0, false, false},
      {"Using Display PolyObj", 1, true, false},
      {"Using Overlay", 2, true, true},
  };
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.using_);
    ASSERT_EQ(RunStatement(std::string("Set Map Clipping ") + c.using_), 1);
    EXPECT_EQ(PrintValue("ZarareVave(" + w + ", 23)"), std::to_string(c.mode));
    cv::PaintMapWindow(FrontMap());
    EXPECT_GT(Count(bitmap, kansas.x, kansas.y, 3, kGreen), 40);
    EXPECT_EQ(Count(bitmap, florida.x, florida.y, 3, kGreen), 0);
    EXPECT_GT(Count(bitmap, inside.x, inside.y, 4, kBlack), 5);
    EXPECT_EQ(Count(bitmap, outside.x, outside.y, 6, kBlack), 0);
    EXPECT_EQ(Count(bitmap, textOut.x, textOut.y, 12, kBlack) > 5, c.textOutside);
    EXPECT_EQ(Count(bitmap, bottom.x, bottom.y, 2, kBlack) > 0, c.cutEdge);
  }
  // Off draws everything again; On takes the same object back.
  ASSERT_EQ(RunStatement("Set Map Clipping Off"), 1);
  cv::PaintMapWindow(FrontMap());
  EXPECT_GT(Count(bitmap, florida.x, florida.y, 3, kGreen), 40);
  EXPECT_GT(Count(bitmap, outside.x, outside.y, 6, kBlack), 5);
  ASSERT_EQ(RunStatement("Set Map Clipping On Using Display All"), 1);
  cv::PaintMapWindow(FrontMap());
  EXPECT_EQ(Count(bitmap, florida.x, florida.y, 3, kGreen), 0);
  cv::WriteDrawTargetPng(bitmap, (cvtest::TempDir() + "/clipped.png").c_str());
  // The same clip holds for another target at another size (printing, export).
  cv::FwObject other = cv::BeginBitmapDraw(288, 192);
  ASSERT_NE(other, 0);
  cv::ClearDrawTarget(other, 0xFFFFFF);
  const cv::IntRect half{0, 0, 288, 192};
  ASSERT_EQ(cv::PaintMapToTarget(FrontMap(), other, &half), 1);
  EXPECT_EQ(Count(other, florida.x / 2, florida.y / 2, 1, kGreen), 0);
  const Pixel colorado = At(-105.5, 39);  // clear of the point's symbol at this size
  EXPECT_GT(Count(other, colorado.x / 2, colorado.y / 2, 1, kGreen), 5);
  cv::DestroyBitmap(cv::EndBitmapDraw(other));
}

// A text clips by its box, as a region of that box would.
TEST_F(MapClipping, ATextClipsByItsBox) {
  ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  const std::string w = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 38) Zoom 2500 Units \"mi\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Brush (2, 65280, 0)"), 1);
  RunStatement("Dim t As Object");  // kept from an earlier test when there was one
  ASSERT_EQ(RunStatement("Create Text Into Variable t \"Clip\" (-106, 34) (-92, 42)"), 1);
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Set Map Clipping Object t", &error), 1) << "error " << error;
  EXPECT_EQ(PrintValue("ZarareVave(" + w + ", 24)"), "on");
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  cv::PaintMapWindow(FrontMap());
  const Pixel kansas = At(-99, 38.5), florida = At(-82, 28.5), texas = At(-99, 31);
  EXPECT_GT(Count(bitmap, kansas.x, kansas.y, 3, kGreen), 40);
  EXPECT_EQ(Count(bitmap, florida.x, florida.y, 3, kGreen), 0);
  EXPECT_EQ(Count(bitmap, texas.x, texas.y, 3, kGreen), 0);
  // A turned text clips by its box turned as the text shows (counter-clockwise about the
  // corner it was given): (-103.5, 38.2) lies inside it (and outside its mirror across the
  // box), and of the corners of its bounds (-108, 34) (-93.9, 44.5) the lower right and the
  // upper left lie outside it.
  ASSERT_EQ(RunStatement("Create Text Into Variable t \"Clip\" (-106, 34) (-92, 38) Angle 30"), 1);
  ASSERT_EQ(RunStatement("Set Map Clipping Object t"), 1);
  cv::PaintMapWindow(FrontMap());
  const Pixel middle = At(-103.5, 38.2), lowerRight = At(-95, 35.5), upperLeft = At(-105.5, 43);
  EXPECT_GT(Count(bitmap, middle.x, middle.y, 3, kGreen), 40);
  EXPECT_EQ(Count(bitmap, lowerRight.x, lowerRight.y, 3, kGreen), 0);
  EXPECT_EQ(Count(bitmap, upperLeft.x, upperLeft.y, 3, kGreen), 0);
}

TEST_F(MapClipping, ClipObjectsOfOtherKindsAndMissingOnesAreRefused) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  struct Case {
    const char *statement;
    unsigned error;
  } cases[] = {
      {"Set Map Clipping On", 655},
      {"Set Map Clipping Off", 655},
      {"Set Map Clipping Object CreatePoint(1, 2)", 656},
      {"Set Map Clipping Object CreateLine(1, 2, 3, 4)", 656},
  };
  for (const Case &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(c.statement, &error), 0) << c.statement;
    EXPECT_EQ(error, c.error) << c.statement;
  }
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 24)"), "off");
  // A rectangle is turned into a region; a row's object can clip too.
  ASSERT_EQ(RunStatement("Set Map Clipping Object MBR(CreateCircle(-98, 38, 300))"), 1);
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 24)"), "on");
  ASSERT_EQ(RunStatement("Fetch First From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Clipping Object states.obj Using Overlay"), 1);
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 23)"), "2");
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Map Clipping Using Sideways", &error), 0);
  EXPECT_EQ(error, 655u);
}

}  // namespace
