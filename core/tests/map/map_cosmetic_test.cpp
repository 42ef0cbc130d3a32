// Objects drawn into a map window: Create ... Into Window lands them in the map's cosmetic
// layer (an in-memory table made on demand, drawn over every layer, not in the layer list)
// or in the editable layer, they show in the window's bitmap at their place, searches and
// Zoom Entire see them, and the cosmetic table goes with its window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapCosmetic : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

// Pixels of one colour in a square around (x, y).
long CountColour(cv::FwObject target, int cx, int cy, int half, std::uint32_t colour) {
  long n = 0;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x)
      if (cv::GetDrawPixel(target, x, y) == colour) ++n;
  return n;
}

// The window pixel of a longitude/latitude point, through the map's own system.
void PixelOf(cv::MapWindowRecord *map, double lon, double lat, int *px, int *py) {
  cv::DblPoint g{lon, lat}, m{};
  cv::GeographicToPreAffineNoDatum(&g, &m, &map->cs, 1);
  double fx = 0, fy = 0;
  cv::MapCoordsToPixel(map, &m, &fx, &fy);
  *px = static_cast<int>(fx);
  *py = static_cast<int>(fy);
}

constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// The states in their own Albers system and reprojected to longitude/latitude: a point and a
// region given in longitude/latitude land where the map shows those places, over the
// states, and the layer list does not change.
TEST_F(MapCosmetic, ObjectsDrawnIntoTheMapShowAtTheirPlaceOverTheLayers) {
  struct Case {
    const char *extra;  // statements run after Map From
  } cases[] = {{""}, {"Set Map CoordSys Earth Projection 1, 104"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.extra);
    ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    if (*c.extra) {
      ASSERT_EQ(RunStatement(c.extra), 1);
    }
    ASSERT_EQ(RunStatement("Set Map Center (-98, 38) Zoom 2500 Units \"mi\""), 1);
    const std::string w = Id(FrontMap());
    cv::MapWindowRecord *map = FrontMapRecord();
    // Made with the window (so that statements can name it), empty until drawn into.
    ASSERT_NE(cv::GetMapCosmeticTable(map), nullptr);
    EXPECT_EQ(PrintValue("TableInfo(" + std::string(cv::GetMapCosmeticTable(map)->name) + ", 8)"), "0");
    ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
    const int tablesBefore = cv::OpenTableCount(1);
    ASSERT_EQ(RunStatement("Create Region Into Window " + w +
                     " 1 4 (-110, 40) (-104, 40) (-104, 44) (-110, 44) Pen (1, 2, 0) Brush (2, 255, 255)"),
              1);
    ASSERT_EQ(RunStatement("Create Point (-90, 35) Symbol (34, 16711680, 18)"), 1);  // the front window
    ASSERT_NE(cv::GetMapCosmeticTable(map), nullptr);
    EXPECT_EQ(cv::OpenTableCount(1), tablesBefore);  // a special table, not listed
    EXPECT_EQ(cv::GetMapLayerCount(map), 1);
    EXPECT_EQ(PrintValue("LayerInfo(" + w + ", 0, 1)"), cv::GetMapCosmeticTable(map)->name);
    EXPECT_EQ(PrintValue("WindowInfo(" + w + ", 1)"), "states Map");
    cv::PaintMapWindow(FrontMap());
    cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
    int x = 0, y = 0;
    PixelOf(map, -107, 42, &x, &y);
    EXPECT_GT(CountColour(bitmap, x, y, 3, kBlue), 40);  // inside the region, over Wyoming
    PixelOf(map, -100, 42, &x, &y);
    EXPECT_EQ(CountColour(bitmap, x, y, 3, kBlue), 0);   // Nebraska keeps its own fill
    PixelOf(map, -90, 35, &x, &y);
    EXPECT_GT(CountColour(bitmap, x, y, 4, kRed), 10);
    cv::WriteDrawTargetPng(bitmap, (cvtest::TempDir() + "/cosmetic.png").c_str());
    // Searches see the cosmetic layer with the others.
    EXPECT_EQ(PrintValue("SearchPoint(" + w + ", -107, 42)"), "2");
    const std::string tables = PrintValue("SearchInfo(1, 1)") + "," + PrintValue("SearchInfo(2, 1)");
    EXPECT_NE(tables.find(cv::GetMapCosmeticTable(map)->name), std::string::npos) << tables;
    ASSERT_EQ(RunStatement("Close Window " + w), 1);
  }
}

// The cosmetic table lives and dies with its window; Zoom Entire counts what was drawn.
TEST_F(MapCosmetic, TheCosmeticTableGoesWithItsWindowAndCountsForZoomEntire) {
  ASSERT_EQ(RunStatement("Map From states Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  const std::string w = Id(FrontMap());
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Create Point Into Window " + w + " (2.35, 48.85)"), 1);  // Paris
  cv::MapWindowRecord *map = FrontMapRecord();
  const std::string name = cv::GetMapCosmeticTable(map)->name;
  ASSERT_NE(cv::FindTable(name.c_str()), nullptr);
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  int x = 0, y = 0;
  PixelOf(map, 2.35, 48.85, &x, &y);
  EXPECT_GE(x, 0);
  EXPECT_LT(x, map->clientWidth);
  EXPECT_GE(y, 0);
  EXPECT_LT(y, map->clientHeight);
  // Zoom Entire of a named layer leaves the cosmetic objects out.
  ASSERT_EQ(RunStatement("Set Map Zoom Entire Layer states"), 1);
  PixelOf(map, 2.35, 48.85, &x, &y);
  EXPECT_TRUE(x < 0 || x >= map->clientWidth || y < 0 || y >= map->clientHeight);
  // The user cannot close it by name; it closes with the window.
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Close Table " + name, &error), 0);
  ASSERT_EQ(RunStatement("Close Window " + w), 1);
  EXPECT_EQ(cv::FindTable(name.c_str()), nullptr);
  // Removing the map's last layer closes it too.
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Create Point (-98, 39)"), 1);
  const std::string second = cv::GetMapCosmeticTable(FrontMapRecord())->name;
  ASSERT_EQ(RunStatement("Remove Map Layer states"), 1);
  EXPECT_EQ(cv::FindTable(second.c_str()), nullptr);
  EXPECT_EQ(FrontMap(), 0);
}

// With an editable layer the object becomes a row of that layer's table instead.
TEST_F(MapCosmetic, AnEditableLayerTakesTheObjectsInstead) {
  const std::string folder = cvtest::FreshFolder("cosmetic_editable");
  const std::string path = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_EQ(RunStatement("Open Table \"" + path + "\" As st"), 1);
  ASSERT_EQ(RunStatement("Map From st"), 1);
  const std::string w = Id(FrontMap());
  const int rows = std::stoi(PrintValue("TableInfo(st, 8)"));
  ASSERT_EQ(RunStatement("Set Map Layer st Editable On"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Create Point Into Window " + w + " (-98, 39)"), 1);
  EXPECT_EQ(PrintValue("TableInfo(st, 8)"), std::to_string(rows + 1));
  // The cosmetic table stays empty.
  ASSERT_NE(cv::GetMapCosmeticTable(FrontMapRecord()), nullptr);
  EXPECT_EQ(PrintValue("TableInfo(" + std::string(cv::GetMapCosmeticTable(FrontMapRecord())->name) + ", 8)"), "0");
  EXPECT_EQ(PrintValue("CentroidX(st.obj)"), "-98");  // the new row is current
  ASSERT_EQ(RunStatement("Rollback Table st"), 1);
}

// What was set on the cosmetic layer before its first object stays once the object makes
// its table: still editable (the object lands there), its alpha and selectability kept.
TEST_F(MapCosmetic, SettingsBeforeTheFirstObjectStay) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(RunStatement("Set Map Layer 0 Editable On Alpha 90"), 1);
  ASSERT_NE(map->cosmetic->table, nullptr);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Create Point (-98, 39)"), 1);
  ASSERT_NE(map->cosmetic->table, nullptr);
  EXPECT_EQ(map->cosmetic->alpha, 90);
  EXPECT_EQ(map->editable, map->cosmetic);
  EXPECT_EQ(map->cosmetic->flags & (cv::kLayerEditable | cv::kLayerSelectable | cv::kLayerCosmetic),
            cv::kLayerEditable | cv::kLayerSelectable | cv::kLayerCosmetic);
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 10)"), "0");  // the cosmetic layer is the editable one
}

// Targets that cannot take objects fail with their message and change nothing.
TEST_F(MapCosmetic, WindowsThatCannotTakeObjectsAreRefused) {
  ASSERT_EQ(RunStatement("Open Window Message"), 1);
  struct Case {
    const char *statement;
    unsigned error;
  } cases[] = {
      {"Create Point Into Window WindowID(1003) (1, 2)", 458},  // the message window
      {"Create Point (1, 2)", 0},                                // no front document window
      {"Create Point Into Window 987654 (1, 2)", 0},
  };
  for (const Case &c : cases) {
    unsigned error = 0;
    EXPECT_EQ(RunStatement(c.statement, &error), 0) << c.statement;
    if (c.error) EXPECT_EQ(error, c.error) << c.statement;
    else EXPECT_NE(error, 0u) << c.statement;
  }
  // Into Variable is unchanged.
  ASSERT_EQ(RunStatement("Dim o As Object"), 1);
  ASSERT_EQ(RunStatement("Create Point Into Variable o (1, 2)"), 1);
  EXPECT_EQ(PrintValue("ObjectInfo(o, 1)"), "5");
}

}  // namespace
