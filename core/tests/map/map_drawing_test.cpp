// The map window's picture after each step a user takes, compared with committed reference
// images (data/*.png) within a small tolerance: the world with its places, the states in
// their own Albers system and reprojected to longitude/latitude on the fly, a layer in a
// global style, a zoom, a removed layer. scripts/make_map_references.sh draws the
// references again for a person to look at. Also the same map drawn into another target
// at another size (what printing and export use), and drawing at extreme zooms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "render/style_records.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

struct Counts {
  long differing = 0, inked = 0;
};

Counts Compare(cv::FwObject target, const std::string &name) {
  Counts c;
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/map/data/" + name;
  if (std::getenv("CV_REGENERATE_REFERENCES")) {
    EXPECT_EQ(cv::WriteDrawTargetPng(target, ref.c_str()), 1);
  }
  const std::string out = cvtest::TempDir() + "/" + name;
  cv::WriteDrawTargetPng(target, out.c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  EXPECT_NE(expected, 0) << ref;
  if (!expected) return Counts{1 << 30, 0};
  int w = 0, h = 0, tw = 0, th = 0;
  cv::GetDrawTargetSize(expected, &w, &h);
  cv::GetDrawTargetSize(target, &tw, &th);
  EXPECT_EQ(w, tw);
  EXPECT_EQ(h, th);
  for (int y = 0; y < h && y < th; ++y)
    for (int x = 0; x < w && x < tw; ++x) {
      const std::uint32_t a = cv::GetDrawPixel(target, x, y);
      if (a != 0xFFFFFF) ++c.inked;
      if (a != cv::GetDrawPixel(expected, x, y)) ++c.differing;
    }
  cv::DestroyDrawTarget(expected);
  return c;
}

// The steps of one session; after each the window's bitmap is compared with its reference.
struct Step {
  const char *statement;
  const char *reference;
  long minimumInk;  // pixels that are not background
};

TEST_F(MapDrawing, EachStepMatchesItsReferencePicture) {
  const Step steps[] = {
      {"Map From places, countries Width 6 Units \"in\" Height 3 Units \"in\"", "world.png", 20000},
      {"Set Map Layer 2 Display Global Global Pen (1, 2, 8421504) Brush (2, 13688896, 16777215)",
       "world_global.png", 40000},
      {"Set Map Center (10, 50) Zoom 4000 Units \"km\"", "europe.png", 40000},
      {"Remove Map Layer 1", "europe_no_places.png", 40000},
      {"Set Map Zoom Entire", "world_no_places.png", 30000},
  };
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  for (const Step &s : steps) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(s.statement, &error), 1) << s.statement << " " << error;
    cv::FwObject window = FrontMap();
    ASSERT_NE(window, 0);
    cv::FwObject bitmap = cv::GetOffscreenTarget(window);
    ASSERT_NE(bitmap, 0);
    const Counts c = Compare(bitmap, s.reference);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    EXPECT_LT(c.differing, long(w) * h / 200) << s.reference;
    EXPECT_GT(c.inked, s.minimumInk) << s.reference;
  }
}

// The states in their own Albers system, then the same map reprojected to longitude/latitude:
// the layer follows the map's system on the fly.
TEST_F(MapDrawing, StatesInAlbersAndInLongitudeLatitude) {
  ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Pen (1, 2, 0) Brush (2, 11065568, 16777215)"), 1);
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  Counts albers = Compare(bitmap, "states_albers.png");
  EXPECT_LT(albers.differing, 576L * 384 / 200);
  EXPECT_GT(albers.inked, 12000);
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 1, 74"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-98, 39) Zoom 3000 Units \"mi\""), 1);
  bitmap = cv::GetOffscreenTarget(FrontMap());
  Counts lonlat = Compare(bitmap, "states_lonlat.png");
  EXPECT_LT(lonlat.differing, 576L * 384 / 200);
  EXPECT_GT(lonlat.inked, 30000);
}

// Printing and export draw the window into their own target at their own size: the same
// picture, scaled.
TEST_F(MapDrawing, TheSameMapDrawsIntoAnotherTargetAtAnotherSize) {
  ASSERT_EQ(RunStatement("Map From countries Width 4 Units \"in\" Height 2 Units \"in\""), 1);
  cv::FwObject window = FrontMap();
  cv::FwObject big = cv::CreateImageDrawTarget(768, 384);
  cv::ClearDrawTarget(big, 0xFFFFFF);
  cv::IntRect all{0, 0, 768, 384};
  ASSERT_EQ(cv::PaintMapToTarget(window, big, &all), 1);
  // Each window pixel against the matching 2 x 2 block: ink where the window has ink.
  cv::FwObject small = cv::GetOffscreenTarget(window);
  long agree = 0, inked = 0;
  for (int y = 4; y < 188; y += 4)
    for (int x = 4; x < 380; x += 4) {
      const bool a = cv::GetDrawPixel(small, x, y) != 0xFFFFFF;
      bool b = false;
      for (int dy = -1; dy <= 2; ++dy)
        for (int dx = -1; dx <= 2; ++dx) b |= cv::GetDrawPixel(big, 2 * x + dx, 2 * y + dy) != 0xFFFFFF;
      inked += a;
      agree += !a || b;
    }
  EXPECT_GT(inked, 100);
  // Rounding moves an edge by a pixel here and there.
  EXPECT_GT(agree, 47L * 94 * 95 / 100);
  // The map's own view is untouched by drawing elsewhere.
  cv::MapWindowRecord *map = FrontMapRecord();
  EXPECT_EQ(map->clientWidth, 384);
  cv::DestroyDrawTarget(big);
}

long CountRed(cv::FwObject target, int x1, int y1, int x2, int y2) {
  long n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += cv::GetDrawPixel(target, x, y) == 0xFF0000u;
  return n;
}

// Selected rows stand out in red where they are, and nowhere else; the map follows the
// selection as it changes.
TEST_F(MapDrawing, SelectedRowsAreHighlighted) {
  ASSERT_EQ(RunStatement("Map From countries Width 4 Units \"in\" Height 2 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 360 Units \"degree\""), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  double fx = 0, fy = 0;
  const cv::DblPoint paris{2.35, 46.85};
  cv::MapCoordsToPixel(map, &paris, &fx, &fy);
  const int px = static_cast<int>(fx), py = static_cast<int>(fy);
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  EXPECT_EQ(CountRed(bitmap, 0, 0, 384, 192), 0);
  ASSERT_EQ(RunStatement("Select * From countries Where name = \"France\""), 1);
  cv::PaintMapWindow(FrontMap());
  const long nearFrance = CountRed(bitmap, px - 12, py - 12, px + 12, py + 12);
  EXPECT_GT(nearFrance, 10);
  // France is Metropolitan France and French Guiana in this table: red there and nowhere else.
  const cv::DblPoint cayenne{-53, 4};
  cv::MapCoordsToPixel(map, &cayenne, &fx, &fy);
  const int gx = static_cast<int>(fx), gy = static_cast<int>(fy);
  EXPECT_GT(CountRed(bitmap, gx - 10, gy - 10, gx + 10, gy + 10), 0);
  EXPECT_EQ(CountRed(bitmap, 0, 0, 384, 192), CountRed(bitmap, px - 40, py - 40, px + 40, py + 40) +
                                                  CountRed(bitmap, gx - 10, gy - 10, gx + 10, gy + 10));
  cv::WriteDrawTargetPng(bitmap, (cvtest::TempDir() + "/france.png").c_str());
  ASSERT_EQ(RunStatement("Select * From countries Where name = \"Nowhere\""), 1);
  cv::PaintMapWindow(FrontMap());
  EXPECT_EQ(CountRed(bitmap, 0, 0, 384, 192), 0);
}

long CountColour(cv::FwObject target, const cv::MapWindowRecord *map, const cv::DblRect &area,
                 std::uint32_t colour) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const cv::DblPoint a{area.x1, area.y1}, b{area.x2, area.y2};
  cv::MapCoordsToPixel(map, &a, &x1, &y1);
  cv::MapCoordsToPixel(map, &b, &x2, &y2);
  long n = 0;
  for (int y = static_cast<int>(std::min(y1, y2)) - 14; y <= static_cast<int>(std::max(y1, y2)) + 14; ++y)
    for (int x = static_cast<int>(std::min(x1, x2)) - 14; x <= static_cast<int>(std::max(x1, x2)) + 14; ++x)
      n += (cv::GetDrawPixel(target, x, y) & 0xFFFFFFu) == colour;
  return n;
}

// Each kind of object is marked with what the map preferences give for the selection:
// lines with the highlight pen, regions filled over with the highlight brush (their border
// stays as drawn), points drawn in the highlight colour inside a box of the pen, a text
// framed with the pen. The colours chosen here are none the objects have of their own.
TEST_F(MapDrawing, TheSelectionIsMarkedWithThePreferenceStyles) {
  cv::AllocPreferences();
  constexpr std::uint32_t kPenColour = 0x0000E0, kBrushColour = 0x00C000, kPointColour = 0xE000E0;
  cv::StoredPen pen{};
  cv::PackPen(cv::PenStyle{2, 2, 0, kPenColour}, &pen);
  ASSERT_EQ(cv::SetPreference(pen.bytes, cv::kPrefMap, 38, sizeof pen.bytes), 1);
  cv::StoredBrush brush{}, colour{};
  cv::PackBrush(cv::BrushStyle{2, kBrushColour, 0xFFFFFF, 0}, &brush);
  ASSERT_EQ(cv::SetPreference(brush.bytes, cv::kPrefMap, 8, sizeof brush.bytes), 1);
  cv::PackBrush(cv::BrushStyle{2, kPointColour, 0xFFFFFF, 0}, &colour);
  ASSERT_EQ(cv::SetPreference(colour.bytes, cv::kPrefMap, 322, sizeof colour.bytes), 1);
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("shapes/shapes.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From shapes Width 6 Units \"in\" Height 2 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (80, 20) Zoom 190 Units \"degree\""), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  struct Case {
    const char *kind;
    cv::DblRect area;  // the object's bounds
    bool pen, brush, point;  // the marks expected there
  } cases[] = {
      {"point", {10.5, 45.25, 10.5, 45.25}, true, false, true},
      {"line", {0, 0, 10, 10}, true, false, false},
      {"region", {21, 21, 29, 29}, false, true, false},
      {"text", {140, 10, 150, 12}, true, false, false},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Select * From shapes Where kind = \"") + c.kind + "\""), 1);
    cv::PaintMapWindow(FrontMap());
    EXPECT_EQ(CountColour(bitmap, map, c.area, kPenColour) > 3, c.pen) << c.kind;
    EXPECT_EQ(CountColour(bitmap, map, c.area, kBrushColour) > 3, c.brush) << c.kind;
    EXPECT_EQ(CountColour(bitmap, map, c.area, kPointColour) > 3, c.point) << c.kind;
  }
  ASSERT_EQ(RunStatement("Select * From shapes Where kind = \"nothing\""), 1);
  cv::PaintMapWindow(FrontMap());
  const cv::DblRect all{-10, -10, 170, 50};
  for (std::uint32_t mark : {kPenColour, kBrushColour, kPointColour}) EXPECT_EQ(CountColour(bitmap, map, all, mark), 0);
  cv::FreePreferences();
}

// The selection frame of a turned text in a lon/lat table, whose grid runs x against the
// longitude, is the text's box turned counter-clockwise on the map about its lower-left
// corner: its far corner is marked, the corner mirrored across the box is not.
TEST_F(MapDrawing, TheFrameOfATurnedTextTurnsAsTheTextOnALonLatMap) {
  cv::AllocPreferences();
  constexpr std::uint32_t kPenColour = 0x0000E0;
  cv::StoredPen pen{};
  cv::PackPen(cv::PenStyle{2, 2, 0, kPenColour}, &pen);
  ASSERT_EQ(cv::SetPreference(pen.bytes, cv::kPrefMap, 38, sizeof pen.bytes), 1);
  const std::string folder = cvtest::FreshFolder("turned-frame");
  ASSERT_EQ(RunStatement("Create Table turned (angle Integer) File \"" + folder + "/turned.tab\""), 1);
  ASSERT_EQ(RunStatement("Create Map For turned CoordSys Earth Projection 1, 104"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth Projection 1, 104"), 1);
  ASSERT_EQ(RunStatement("Map From turned Width 6 Units \"in\" Height 2 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set Map Center (50, 0) Zoom 150 Units \"degree\""), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  struct Case {
    int angle;
    cv::DblPoint far, mirrored;  // the frame's corner across from the anchor, and its mirror
  } cases[] = {{30, {71.96, 0}, {28.04, 0}}, {120, {-10, 21.96}, {110, 21.96}}};
  ASSERT_EQ(RunStatement("Dim o As Object"), 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.angle);
    ASSERT_EQ(RunStatement("Delete From turned"), 1);
    ASSERT_EQ(RunStatement("Create Text Into Variable o \"Turned\" (20, -30) (80, -15) Angle " + std::to_string(c.angle)), 1);
    ASSERT_EQ(RunStatement("Insert Into turned (angle, obj) Values (" + std::to_string(c.angle) + ", o)"), 1);
    ASSERT_EQ(RunStatement("Select * From turned"), 1);
    cv::PaintMapWindow(FrontMap());
    EXPECT_GT(CountColour(bitmap, map, {c.far.x, c.far.y, c.far.x, c.far.y}, kPenColour), 3);
    EXPECT_EQ(CountColour(bitmap, map, {c.mirrored.x, c.mirrored.y, c.mirrored.x, c.mirrored.y}, kPenColour), 0);
  }
  cv::FreePreferences();
}

// A layer that shows centroids marks each region's centroid, one that shows nodes marks
// every node, in red on white; the marks go when the switches go off. The layer is drawn in
// a global style without red, so red is only ever a mark.
TEST_F(MapDrawing, CentroidsAndNodesAreMarkedWhileTheLayerShowsThem) {
  ASSERT_EQ(RunStatement("Open Table \"" + cvtest::FixturePath("shapes/shapes.tab") + "\""), 1);
  ASSERT_EQ(RunStatement("Map From shapes Width 6 Units \"in\" Height 2 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (80, 20) Zoom 190 Units \"degree\""), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Line (1, 2, 0) Pen (1, 2, 0) "
                         "Brush (2, 16776960, 16777215) Symbol (35, 0, 12)"),
            1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  auto redAt = [&](double x, double y) {
    double fx = 0, fy = 0;
    const cv::DblPoint p{x, y};
    cv::MapCoordsToPixel(map, &p, &fx, &fy);
    const int px = static_cast<int>(fx), py = static_cast<int>(fy);
    return CountRed(bitmap, px - 4, py - 4, px + 4, py + 4) > 0;
  };
  struct Case {
    const char *clause;
    bool centroid, lineEnd, corner;  // the square's centroid, an end of the line, a corner of the square
  } cases[] = {
      {"Centroids On", true, false, false},
      {"Centroids Off Nodes On", false, true, true},
      {"Centroids On Nodes On", true, true, true},
      {"Centroids Off Nodes Off", false, false, false},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(RunStatement(std::string("Set Map Layer 1 ") + c.clause), 1) << c.clause;
    cv::PaintMapWindow(FrontMap());
    EXPECT_EQ(redAt(25, 25), c.centroid) << c.clause;
    EXPECT_EQ(redAt(10, 10), c.lineEnd) << c.clause;
    EXPECT_EQ(redAt(30, 20), c.corner) << c.clause;
  }
  EXPECT_EQ(CountRed(bitmap, 0, 0, 576, 192), 0);
}

// Extreme zooms keep the transforms finite and the drawing safe.
TEST_F(MapDrawing, ExtremeZoomsDrawWithoutFault) {
  ASSERT_EQ(RunStatement("Map From countries, places Width 3 Units \"in\" Height 2 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  const char *zooms[] = {"Set Map Center (2.35, 48.85) Zoom 0.000001 Units \"mi\"",
                         "Set Map Zoom 0.00000001 Units \"mi\"", "Set Map Zoom 1000000 Units \"mi\"",
                         "Set Map Zoom 1e12 Units \"mi\"", "Set Map Center (179.9, 89.9) Zoom 1 Units \"mi\""};
  for (const char *z : zooms) {
    ASSERT_EQ(RunStatement(z), 1) << z;
    cv::MapWindowRecord *map = FrontMapRecord();
    EXPECT_TRUE(std::isfinite(map->view.x1) && std::isfinite(map->view.x2) &&
                std::isfinite(map->view.y1) && std::isfinite(map->view.y2))
        << z;
    EXPECT_TRUE(std::isfinite(map->zoom) && map->zoom > 0) << z;
    EXPECT_EQ(cv::PaintMapWindow(FrontMap()), 1) << z;
  }
}

}  // namespace
