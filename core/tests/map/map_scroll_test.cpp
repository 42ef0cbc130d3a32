// The map's scroll bars: the position arithmetic against hand computations (views smaller
// and larger than the world, axes running either way), the positions of a real map's view
// (the top of the map is position 0 of the vertical bar), and a scroll event moving the view
// along one axis only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapScroll : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

TEST(MapScrollPositions, MatchHandComputations) {
  struct Case {
    double centre, view, origin, extent;
    int position;
  } cases[] = {
      {50, 20, 0, 100, 8192},      // (50 - 10) x 16384 / 80 + 0.5 = 8192.5
      {30, 20, 0, 100, 4096},      // (30 - 10) x 16384 / 80 + 0.5
      {10, 20, 0, 100, 0},         // the view at the start
      {95, 20, 0, 100, 16384},     // past the end: limited
      {70, -20, 100, -100, 4096},  // a reversed axis: (70 + 10 - 100) x 16384 / -80 + 0.5
      {50, 200, 0, 100, 8192},     // a view larger than the world, over it
      {200, 150, 0, 100, 16384},   // larger, beyond the high end
      {200, -150, 100, -100, 0},   // the same on a reversed axis
      {-100, 150, 0, 100, 0},      // larger, before the low end
      {-100, -150, 100, -100, 16384},
  };
  for (const Case &c : cases)
    EXPECT_EQ(cv::ComputeScrollPosition(c.centre, c.view, c.origin, c.extent), c.position)
        << c.centre << " " << c.view << " " << c.origin << " " << c.extent;
}

TEST_F(MapScroll, TheBarsFollowTheViewAndMoveIt) {
  ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(RunStatement("Set Map Zoom Entire"), 1);
  EXPECT_EQ(map->scroll.rangeX, 16384);
  EXPECT_EQ(map->scroll.posX, 8192);  // the view is larger than the world
  EXPECT_EQ(map->scroll.posY, 8192);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-81.5, 28) Zoom 400 Units \"mi\""), 1);  // Florida
  EXPECT_GT(map->scroll.posX, 8192);  // east of the middle
  EXPECT_GT(map->scroll.posY, 8192);  // south: the top of the map is 0
  // Position to centre and back.
  cv::DblPoint c{};
  cv::ScrollPositionToCentre(map, map->scroll.posX, map->scroll.posY, &c);
  cv::DblPoint now{};
  cv::DblRectCenter(&map->view, &now);
  const double pixel = (map->view.x2 - map->view.x1) / map->clientWidth;
  EXPECT_NEAR(c.x, now.x, pixel);
  EXPECT_NEAR(c.y, now.y, pixel);
  // The horizontal bar taken to 0: the centre goes where position 0 puts it, the other
  // axis stays. (The zoom is a distance, so in a projection the view's width follows the
  // scale at the new centre, and the bar's new position is near 0 rather than at it.)
  cv::DblPoint want{};
  cv::ScrollPositionToCentre(map, 0, map->scroll.posY, &want);
  const double y = now.y;
  cv::WindowEvent e{};
  e.code = cv::kEvHScroll;
  e.param1 = 0;
  cv::DispatchWindowEvent(FrontMap(), &e);
  cv::DblRectCenter(&map->view, &now);
  EXPECT_NEAR(now.x, want.x, 2 * pixel);
  EXPECT_NEAR(now.y, y, 2 * pixel);
  EXPECT_LT(map->scroll.posX, 300);
  EXPECT_LT(map->view.x1, map->worldBounds.x1);  // the world's west end is in view
  // The vertical bar to 16384: towards the bottom of the world.
  cv::ScrollPositionToCentre(map, map->scroll.posX, 16384, &want);
  e.code = cv::kEvVScroll;
  e.param1 = 16384;
  cv::DispatchWindowEvent(FrontMap(), &e);
  cv::DblRectCenter(&map->view, &now);
  EXPECT_NEAR(now.y, want.y, 2 * pixel);
  EXPECT_GT(map->scroll.posY, 16084);
  EXPECT_LT(map->view.y1, map->worldBounds.y1 + pixel);
}

}  // namespace
