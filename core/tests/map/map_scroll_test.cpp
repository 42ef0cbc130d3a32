// The map's scroll bars: the position arithmetic against hand computations (views smaller
// and larger than the world, axes running either way), the positions of a real map's view
// (the top of the map is position 0 of the vertical bar), and a scroll event moving the view
// along one axis only; the bars of a map made without them shown by Set Window ... ScrollBars
// On, following the view, panning by their arrows and troughs, hidden again by Off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"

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
  e.param1 = 5;  // the thumb taken to the position
  e.param2 = 0;
  cv::DispatchWindowEvent(FrontMap(), &e);
  cv::DblRectCenter(&map->view, &now);
  EXPECT_NEAR(now.x, want.x, 2 * pixel);
  EXPECT_NEAR(now.y, y, 2 * pixel);
  EXPECT_LT(map->scroll.posX, 300);
  EXPECT_LT(map->view.x1, map->worldBounds.x1);  // the world's west end is in view
  // The vertical bar to 16384: towards the bottom of the world.
  cv::ScrollPositionToCentre(map, map->scroll.posX, 16384, &want);
  e.code = cv::kEvVScroll;
  e.param1 = 5;
  e.param2 = 16384;
  cv::DispatchWindowEvent(FrontMap(), &e);
  cv::DblRectCenter(&map->view, &now);
  EXPECT_NEAR(now.y, want.y, 2 * pixel);
  EXPECT_GT(map->scroll.posY, 16084);
  EXPECT_LT(map->view.y1, map->worldBounds.y1 + pixel);
}

// A map made while new maps have no scroll bars: Set Window ... ScrollBars On gives it both
// (the client area gives them their strips), their thumbs stand where the view does and
// follow pans and zooms; an arrow pans a tenth of the window, the trough the window less
// its tenth, each along its own axis; a thumb being dragged moves nothing until it is let
// go; Off hides them and gives the strips back.
TEST_F(MapScroll, ScrollBarsShownOnAMapFollowItAndPanIt) {
  ASSERT_EQ(RunStatement("Map From states Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  const cv::FwObject window = FrontMap();
  cv::MapWindowRecord *map = FrontMapRecord();
  ASSERT_EQ(map->scrollBars, 0);
  EXPECT_EQ(cv::DeliverScrollBarAction(window, 0, 2, 0), 0);  // no bar to work yet
  int before[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(window, before);
  ASSERT_EQ(RunStatement("Set Window FrontWindow() ScrollBars On"), 1);
  ASSERT_EQ(PrintValue("ZarareVave(FrontWindow(), 14)"), "T");
  const cv::AppWindowRecord *r = cv::GetWindowRecord(window);
  ASSERT_TRUE(r && r->hScrollBar && r->vScrollBar);
  int client[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(window, client);
  EXPECT_LT(client[2], before[2]);
  EXPECT_LT(client[3], before[3]);
  EXPECT_EQ(map->clientWidth, client[2] - client[0]);  // the map took the smaller area
  EXPECT_EQ(map->clientHeight, client[3] - client[1]);
  ASSERT_EQ(RunStatement("Set Map Center (-90, 38) Zoom 800 Units \"mi\""), 1);
  auto shown = [&](int bar) {
    int lo = -1, hi = -1;
    cv::GetWindowScrollRange(window, bar, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 16384);
    EXPECT_TRUE(cv::IsWindowScrollBarEnabled(window, bar));
    return cv::GetWindowScrollPos(window, bar);
  };
  EXPECT_EQ(shown(0), map->scroll.posX);
  EXPECT_EQ(shown(1), map->scroll.posY);
  const int page = cv::GetScrollBarPage(r->hScrollBar, cv::kFwBarControl);
  ASSERT_EQ(RunStatement("Set Map Zoom 1600 Units \"mi\""), 1);
  EXPECT_GT(cv::GetScrollBarPage(r->hScrollBar, cv::kFwBarControl), page);  // a longer thumb
  ASSERT_EQ(RunStatement("Set Map Zoom 800 Units \"mi\""), 1);
  // Each action from the same view: the centre's move in pixels (x east, y north).
  const int w = map->clientWidth, h = map->clientHeight;
  // The arrow's step and the trough's page, in whole pixels as the map takes them.
  const double arrowX = w / 10, pageX = w - w / 10, arrowY = h / 10, pageY = h - h / 10;
  const struct {
    int vertical, action;
    double east, north;
  } cases[] = {
      {0, 1, -arrowX, 0},         // the left arrow
      {0, 2, arrowX, 0},            // the right arrow
      {0, 3, -pageX, 0},     // the trough left of the thumb
      {0, 4, pageX, 0},        // right of it
      {1, 1, 0, arrowY},            // the upper arrow: north
      {1, 2, 0, -arrowY},
      {1, 3, 0, pageY},
      {1, 4, 0, -pageY},
      {0, 6, 0, 0},                 // the thumb being dragged
      {1, 6, 0, 0},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(RunStatement("Set Map Center (-90, 38)"), 1);
    cv::DblPoint was{}, now{};
    cv::DblRectCenter(&map->view, &was);
    const double px = (map->view.x2 - map->view.x1) / w, py = (map->view.y2 - map->view.y1) / h;
    EXPECT_EQ(cv::DeliverScrollBarAction(window, c.vertical, c.action, 0), 1);
    cv::DblRectCenter(&map->view, &now);
    EXPECT_NEAR((now.x - was.x) / px, c.east, 0.01) << c.vertical << " " << c.action;
    EXPECT_NEAR((now.y - was.y) / py, c.north, 0.01) << c.vertical << " " << c.action;
    EXPECT_EQ(cv::GetWindowScrollPos(window, 0), map->scroll.posX) << c.vertical << " " << c.action;
    EXPECT_EQ(cv::GetWindowScrollPos(window, 1), map->scroll.posY) << c.vertical << " " << c.action;
  }
  // The right arrow moved the thumb right, the lower one down.
  ASSERT_EQ(RunStatement("Set Map Center (-90, 38)"), 1);
  const int x0 = cv::GetWindowScrollPos(window, 0), y0 = cv::GetWindowScrollPos(window, 1);
  cv::DeliverScrollBarAction(window, 0, 2, 0);
  cv::DeliverScrollBarAction(window, 1, 2, 0);
  EXPECT_GT(cv::GetWindowScrollPos(window, 0), x0);
  EXPECT_GT(cv::GetWindowScrollPos(window, 1), y0);
  // The thumb let go at the start of the bar: the west end of the world comes into view.
  EXPECT_EQ(cv::DeliverScrollBarAction(window, 0, 5, 0), 1);
  EXPECT_LT(cv::GetWindowScrollPos(window, 0), 300);
  EXPECT_LT(map->view.x1, map->worldBounds.x1 + (map->view.x2 - map->view.x1) / w);
  // Off: the bars go, the map has its whole area again, a bar works no more.
  ASSERT_EQ(RunStatement("Set Window FrontWindow() ScrollBars Off"), 1);
  ASSERT_EQ(PrintValue("ZarareVave(FrontWindow(), 14)"), "F");
  cv::GetWindowClientRect(window, client);
  EXPECT_EQ(client[2], before[2]);
  EXPECT_EQ(client[3], before[3]);
  EXPECT_EQ(map->clientWidth, before[2] - before[0]);
  EXPECT_EQ(cv::DeliverScrollBarAction(window, 1, 2, 0), 0);
}

}  // namespace
