// Searches made for a map window's layer are widened by a few pixels of the window's
// display, measured when the search begins: the same pixels cover more of the map when the
// window is zoomed out. A place just outside a search rectangle is found when the window
// shows it a few pixels away, and not when it shows it far away; a search without the
// window is never widened. And the picture: a place whose centre lies just beyond the
// window's edge still shows the part of its symbol that reaches into the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coordsys/display_transform.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapSearchWidening : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

// The rows a search over rect finds in the layer's table, with or without the window.
std::vector<std::uint32_t> Found(cv::LayerRecord *layer, const cv::IntRect &rect, bool inWindow) {
  std::vector<std::uint32_t> rows;
  cv::RowCursor cursor;
  const int ok = inWindow ? cv::RowCursorOpenSearchInWindow(&cursor, layer->table, &rect, 0, 1,
                                                           &layer->display)
                          : cv::RowCursorOpenSearch(&cursor, layer->table, &rect);
  if (!ok) return rows;
  cv::ObjectHandle handle = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&handle, &o, cv::kObjPoint, 0);
  while (cv::RowCursorNext(&cursor, 1, o)) rows.push_back(o->rowId);
  cv::FreeObject(&handle);
  cv::RowCursorClose(&cursor);
  return rows;
}

TEST_F(MapSearchWidening, TheSamePixelsCoverMoreOfAMapZoomedOut) {
  ASSERT_EQ(RunStatement("Map From places Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  cv::LayerRecord *layer = cv::GetMapLayer(map, 0);
  ASSERT_NE(layer, nullptr);
  // The first place and a rectangle that ends a fixed distance d to its left.
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, layer->table));
  cv::ObjectHandle handle = nullptr;
  cv::ObjectRecord *o = nullptr;
  ASSERT_TRUE(cv::NewObject(&handle, &o, cv::kObjPoint, 0));
  ASSERT_TRUE(cv::RowCursorNext(&cursor, 1, o));
  const cv::IntPoint place{o->u.point.x, o->u.point.y};
  const std::uint32_t row = o->rowId;
  cv::FreeObject(&handle);
  cv::RowCursorClose(&cursor);
  struct Zoom {
    const char *statement;
    bool found;  // the place lies within a few pixels of the rectangle on this display
  } zooms[] = {
      {"Set Map Center (0, 0) Zoom 360 Units \"degree\"", true},   // ~1 pixel per degree
      {"Set Map Center (0, 0) Zoom 4 Units \"degree\"", false},    // ~100 pixels per degree
      {"Set Map Center (0, 0) Zoom 100 Units \"degree\"", true},   // ~4 pixels per degree
  };
  // The grid distance of half a degree in the table's system: the rectangle's gap.
  cv::DblPoint a{0, 0}, b{0.5, 0};
  cv::IntPoint ga{}, gb{};
  cv::CoordsToIntPoints(&a, &ga, &layer->tableCs, 1);
  cv::CoordsToIntPoints(&b, &gb, &layer->tableCs, 1);
  const std::int32_t gap = gb.x - ga.x;
  ASSERT_GT(gap, 0);
  const cv::IntRect rect{place.x + gap, place.y - 10, place.x + gap + 1000000, place.y + 10};
  for (const Zoom &z : zooms) {
    SCOPED_TRACE(z.statement);
    ASSERT_EQ(RunStatement(z.statement), 1);
    const std::int32_t gapPixels = cv::WorldDistanceToDisplayX(gap, &layer->display);
    // The premise: a gap of a few pixels, or of dozens (the widening is 12 pixels at 96
    // pixels per inch).
    if (z.found) EXPECT_LE(gapPixels, 4);
    else EXPECT_GE(gapPixels, 30);
    const std::vector<std::uint32_t> widened = Found(layer, rect, true);
    const bool hit = std::find(widened.begin(), widened.end(), row) != widened.end();
    EXPECT_EQ(hit, z.found);
    const std::vector<std::uint32_t> plain = Found(layer, rect, false);
    EXPECT_EQ(std::find(plain.begin(), plain.end(), row), plain.end()) << "never widened";
  }
}

}  // namespace

namespace {

// A place whose centre lies 4 pixels beyond the window's right edge: the part of its symbol
// that reaches into the window is drawn (before the widening the place was not read at all).
TEST_F(MapSearchWidening, ASymbolJustBeyondTheEdgeIsDrawn) {
  ASSERT_EQ(RunStatement("Map From places Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Symbol (34, 255, 24)"), 1);
  ASSERT_EQ(RunStatement("Fetch First From places"), 1);
  const double x = std::stod(PrintValue("CentroidX(places.obj)"));
  const double y = std::stod(PrintValue("CentroidY(places.obj)"));
  cv::MapWindowRecord *map = FrontMapRecord();
  const int width = map->clientWidth, height = map->clientHeight;
  ASSERT_GT(width, 100);
  // About 10 pixels per degree, measured; then the place 4 pixels beyond the right edge.
  ASSERT_EQ(RunStatement("Set Map Center (" + std::to_string(x) + ", " + std::to_string(y) + ") Zoom " +
                   std::to_string(width / 10.0) + " Units \"degree\""),
            1);
  double x0 = 0, x1 = 0, fy0 = 0;
  const cv::DblPoint p0{x, y}, p1{x + 1, y};
  cv::MapCoordsToPixel(map, &p0, &x0, &fy0);
  cv::MapCoordsToPixel(map, &p1, &x1, &fy0);
  const double perDegree = x1 - x0;
  ASSERT_GT(perDegree, 5);
  const double centreX = x - (width / 2.0 + 4) / perDegree;
  ASSERT_EQ(RunStatement("Set Map Center (" + std::to_string(centreX) + ", " + std::to_string(y) + ")"), 1);
  // The premise: the centre lies a few pixels beyond the edge.
  double fx = 0, fy = 0;
  const cv::DblPoint centre{x, y};
  cv::MapCoordsToPixel(map, &centre, &fx, &fy);
  EXPECT_GE(fx, width);
  EXPECT_LE(fx, width + 8);
  cv::PaintMapWindow(FrontMap());
  cv::FwObject bitmap = cv::GetOffscreenTarget(FrontMap());
  cv::WriteDrawTargetPng(bitmap, (cvtest::TempDir() + "/edge_symbol.png").c_str());
  long blue = 0;
  for (int py = height / 2 - 10; py <= height / 2 + 10; ++py)
    for (int px = width - 8; px < width; ++px)
      if (cv::GetDrawPixel(bitmap, px, py) == 0x0000FF) ++blue;
  EXPECT_GT(blue, 10);
}

}  // namespace
