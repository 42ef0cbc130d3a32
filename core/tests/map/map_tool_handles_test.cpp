// The rest of the select tool and the drawing aids, driven by the scripted mouse: the
// corner handles of a selected object resize it (Shift keeps its proportions, a handle
// dragged past the fixed corner mirrors it), the turning handle turns it (Shift in steps
// of 45 degrees), each one undo step; a drag that reaches the edge of the view scrolls the
// map and the object lands where the pointer is in the scrolled map; the crosshair is on
// the bitmap across the whole view and gone after; the trace follows a boundary between
// two snapped nodes the shorter or the longer way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "tables/edits/edit_store.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "tool_mouse_support.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_snap_state.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace map_tool_handles_test {

class MapToolHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    cv::SetCurrentMapTool(0);
    cv::ForgetLastPick();
    RunStatement("Set Drag Threshold 0.5");
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("maptool_handles"));
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    cv::SetCrosshair(0);
    cv::SetTraceMode(0);
    cv::ClearTraceStart();
    CloseAll();
  }
  mouse::ToolClock clock_;
};

struct Box {
  double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
};
Box BoxOf(const std::vector<cv::DblPoint> &nodes) {
  Box b;
  for (const cv::DblPoint &p : nodes) {
    b.x1 = std::min(b.x1, p.x);
    b.y1 = std::min(b.y1, p.y);
    b.x2 = std::max(b.x2, p.x);
    b.y2 = std::max(b.y2, p.y);
  }
  return b;
}

TEST_F(MapToolHandles, ResizeRectFromHandleKeepsProportionsAndResizesAboutTheCentre) {
  const cv::IntRect r{0, 0, 100, 50};
  struct Case {
    cv::IntPoint pointer;
    int keep, centre;
    cv::IntPoint fixed, moved;
  };
  const Case cases[] = {
      {{150, 60}, 1, 0, {0, 0}, {150, 75}},
      {{110, 60}, 0, 1, {-10, -10}, {110, 60}},
      {{150, 60}, 0, 0, {0, 0}, {150, 60}},
      // Past the fixed corner: negative extents, a mirrored rectangle.
      {{-30, -20}, 0, 0, {0, 0}, {-30, -20}},
  };
  for (const Case &c : cases) {
    cv::IntPoint f{}, p{};
    ASSERT_EQ(cv::ResizeRectFromHandle(r, 3, c.pointer, 0, 0, c.keep, c.centre, &f, &p), 1);
    EXPECT_EQ(f.x, c.fixed.x) << c.pointer.x;
    EXPECT_EQ(f.y, c.fixed.y) << c.pointer.x;
    EXPECT_EQ(p.x, c.moved.x) << c.pointer.x;
    EXPECT_EQ(p.y, c.moved.y) << c.pointer.x;
  }
  // The top left handle keeps the bottom right corner; a press 3 pixels inside the corner
  // moves the corner by what the pointer moves.
  cv::IntPoint f{}, p{};
  ASSERT_EQ(cv::ResizeRectFromHandle(r, 0, cv::IntPoint{-17, 13}, 3, 3, 0, 0, &f, &p), 1);
  EXPECT_EQ(f.x, 100);
  EXPECT_EQ(f.y, 50);
  EXPECT_EQ(p.x, -20);
  EXPECT_EQ(p.y, 10);
  EXPECT_EQ(cv::ResizeRectFromHandle(r, 6, cv::IntPoint{0, 0}, 0, 0, 0, 0, &f, &p), 0);
}

TEST_F(MapToolHandles, DragRotationIsCounterClockwiseOnTheScreenAndSnapsBy45Degrees) {
  const cv::DblPoint c{100, 100};
  const cv::IntPoint grab{200, 100};
  struct Case {
    cv::IntPoint pointer;
    int snap, angle;
  };
  const Case cases[] = {
      {{100, 0}, 0, 900},     // straight up the screen: a quarter turn
      {{100, 200}, 0, 2700},  // down
      {{0, 100}, 0, 1800},
      {{200, 100}, 0, 0},
      {{100, 100}, 0, 0},     // on the centre
  };
  for (const Case &k : cases) EXPECT_EQ(cv::ComputeDragRotation(c, k.pointer, grab, 0, k.snap), k.angle);
  // 22.4 degrees snaps to 0, 22.5 to 45.
  auto at = [&](double degrees) {
    const double a = degrees * M_PI / 180;
    return cv::IntPoint{static_cast<int>(std::lround(100 + 10000 * std::cos(a))),
                        static_cast<int>(std::lround(100 - 10000 * std::sin(a)))};
  };
  EXPECT_EQ(cv::ComputeDragRotation(c, at(22.4), grab, 0, 1), 0);
  EXPECT_EQ(cv::ComputeDragRotation(c, at(22.5), grab, 0, 1), 450);
  EXPECT_EQ(cv::ComputeDragRotation(c, at(-10), grab, 50, 0), 3550);
}

TEST_F(MapToolHandles, CornerHandlesResizeTheSelectedSquareAndUndoPutsItBack) {
  mouse::Click(mouse::ToPixel(20, 20));
  ASSERT_EQ(mouse::OnlySelectedRow(), 1);
  const std::vector<cv::DblPoint> square = mouse::NodeCoords("shapes", 1);
  // A handle is drawn at each corner of the square on the screen: black, and gone once
  // nothing is selected.
  const cv::IntPoint corner = mouse::ToPixel(40, 0);
  const cv::IntPoint beside{corner.x + 2, corner.y + 2};
  EXPECT_EQ(mouse::PixelAt(beside), 0u);
  struct Case {
    cv::IntPoint to;
    int flags;
    Box box;   // of the resized object, in map units
  };
  const double px = 200.0 / FrontMapRecord()->clientWidth;   // map units per pixel
  const Case cases[] = {
      // The bottom right handle (40, 0) to (60, -20): the top left corner stays.
      {mouse::ToPixel(60, -20), 0, {0, -20, 60, 40}},
      // Shift keeps it square: the larger extent wins.
      {mouse::ToPixel(60, -10), mouse::kShift, {0, -20, 60, 40}},
      // Past the fixed corner: the square mirrors to the other side.
      {mouse::ToPixel(-20, 60), 0, {-20, 40, 0, 60}},
  };
  for (const Case &c : cases) {
    mouse::Drag(corner, c.to, c.flags);
    const Box b = BoxOf(mouse::NodeCoords("shapes", 1));
    EXPECT_NEAR(b.x1, c.box.x1, px) << c.to.x;
    EXPECT_NEAR(b.y1, c.box.y1, px) << c.to.x;
    EXPECT_NEAR(b.x2, c.box.x2, px) << c.to.x;
    EXPECT_NEAR(b.y2, c.box.y2, px) << c.to.x;
    EXPECT_EQ(mouse::NodeCoords("shapes", 1).size(), 4u);
    EXPECT_STREQ(cv::UndoCommandText(), "Undo Edit");
    ASSERT_EQ(cv::RunUndoCommand(), 1);
    const Box back = BoxOf(mouse::NodeCoords("shapes", 1));
    EXPECT_NEAR(back.x2, 40, 1e-6);
    EXPECT_NEAR(back.y1, 0, 1e-6);
    EXPECT_EQ(mouse::OnlySelectedRow(), 1);
  }
  (void)square;
  mouse::Click(mouse::ToPixel(90, 60));
  EXPECT_EQ(cv::SelectedRowCount(), 0u);
  EXPECT_NE(mouse::PixelAt(beside), 0u);
}

TEST_F(MapToolHandles, TheTurningHandleTurnsTheSquareAboutItsCentre) {
  mouse::Click(mouse::ToPixel(20, 20));
  ASSERT_EQ(mouse::OnlySelectedRow(), 1);
  const std::vector<std::uint32_t> selected = mouse::Pixels();
  const int e = cv::EighthInchPixels();
  const cv::IntPoint topRight = mouse::ToPixel(40, 40);
  const cv::IntPoint handle{topRight.x + e, topRight.y - e};
  const cv::IntPoint centre = mouse::ToPixel(20, 20);
  // 40 degrees further round (counter-clockwise), with Shift: 45 degrees.
  const double r = std::hypot(handle.x - centre.x, handle.y - centre.y);
  const double a = std::atan2(centre.y - handle.y, handle.x - centre.x) + 40 * M_PI / 180;
  const cv::IntPoint to{static_cast<int>(std::lround(centre.x + r * std::cos(a))),
                        static_cast<int>(std::lround(centre.y - r * std::sin(a)))};
  mouse::Post(cv::kEvMouseDown, handle.x, handle.y);
  mouse::AdvanceClock(60);
  mouse::Post(cv::kEvMouseMove, to.x, to.y, mouse::kShift);
  // The turned outline is on the map while the drag runs.
  EXPECT_FALSE(mouse::Pixels() == selected);
  mouse::Post(cv::kEvMouseUp, to.x, to.y, mouse::kShift);
  int type = 0;
  const std::vector<cv::DblPoint> turned = mouse::NodeCoords("shapes", 1, &type);
  EXPECT_EQ(type, cv::kObjRegion);
  // A diamond about (20, 20): its top node 20 * sqrt(2) above the centre, the same area.
  const Box b = BoxOf(turned);
  const double px = 200.0 / FrontMapRecord()->clientWidth;
  EXPECT_NEAR(b.y2, 20 + 20 * std::sqrt(2.0), 2 * px);
  EXPECT_NEAR(b.x1, 20 - 20 * std::sqrt(2.0), 2 * px);
  EXPECT_NEAR(std::stod(mouse::EvalOnRow("shapes", 1, "Str$(Area(shapes.obj, \"sq m\"))")), 1600, 30);
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  const Box back = BoxOf(mouse::NodeCoords("shapes", 1));
  EXPECT_NEAR(back.y2, 40, 1e-6);
  EXPECT_NEAR(back.x1, 0, 1e-6);
}

TEST_F(MapToolHandles, ADragPastTheEdgeScrollsTheMapAndThePreviousViewIsTheOneBefore) {
  // Narrower than the table's bounds, so that the object can go beyond the view.
  ASSERT_EQ(RunStatement("Set Map Center (0, 0) Zoom 120 Units \"m\""), 1);
  mouse::Click(mouse::ToPixel(20, 20));
  ASSERT_EQ(mouse::OnlySelectedRow(), 1);
  cv::IntRect view{};
  cv::GetWindowViewRect(FrontMap(), &view);
  const cv::DblRect before = FrontMapRecord()->view;
  const cv::IntPoint from = mouse::ToPixel(20, 20);
  const cv::IntPoint edge{view.x2 - 1, from.y};
  mouse::Post(cv::kEvMouseDown, from.x, from.y);
  mouse::AdvanceClock(60);
  mouse::Post(cv::kEvMouseMove, (from.x + edge.x) / 2, from.y);
  EXPECT_EQ(FrontMapRecord()->view.x1, before.x1);
  mouse::Post(cv::kEvMouseMove, edge.x, edge.y);
  mouse::Post(cv::kEvMouseMove, edge.x, edge.y);
  // Two moves beyond the inner area: two steps of a 25th of the view to the right.
  const double step = (view.x2 / 25) * (before.x2 - before.x1) / view.x2;
  EXPECT_NEAR(FrontMapRecord()->view.x1 - before.x1, 2 * step, 1e-6);
  const cv::DblPoint dropped = mouse::ToMap(edge);
  mouse::Post(cv::kEvMouseUp, edge.x, edge.y);
  // The object moved by what the pointer moved over the map (the scroll included).
  const Box b = BoxOf(mouse::NodeCoords("shapes", 1));
  const double px = 120.0 / view.x2;
  EXPECT_NEAR((b.x1 + b.x2) / 2, dropped.x, 2 * px);
  EXPECT_NEAR((b.y1 + b.y2) / 2, 20, 2 * px);
  cv::ShowPreviousMapView(FrontMap(), FrontMapRecord());
  EXPECT_NEAR(FrontMapRecord()->view.x1, before.x1, 1e-9);
  // With autoscroll off the view stays.
  ASSERT_EQ(cv::RunUndoCommand(), 1);
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Autoscroll Off"), 1);
  const cv::DblRect still = FrontMapRecord()->view;
  const cv::IntPoint again = mouse::ToPixel(20, 20);
  mouse::Post(cv::kEvMouseDown, again.x, again.y);
  mouse::AdvanceClock(60);
  mouse::Post(cv::kEvMouseMove, edge.x, edge.y);
  mouse::Post(cv::kEvMouseMove, edge.x, edge.y);
  mouse::Post(cv::kEvMouseUp, edge.x, edge.y);
  EXPECT_EQ(FrontMapRecord()->view.x1, still.x1);
}

TEST_F(MapToolHandles, TheCrosshairCrossesTheWholeViewAndIsGoneAfter) {
  const std::vector<std::uint32_t> clean = mouse::Pixels();
  cv::IntRect view{};
  cv::GetWindowViewRect(FrontMap(), &view);
  const cv::IntPoint a{view.x2 / 3, view.y2 / 3}, b{view.x2 / 2 + 7, view.y2 / 2 + 5};
  mouse::Post(cv::kEvMouseMove, a.x, a.y);
  EXPECT_TRUE(mouse::Pixels() == clean);
  mouse::Key('c');
  ASSERT_EQ(cv::IsCrosshairOn(), 1);
  mouse::Post(cv::kEvMouseMove, a.x, a.y);
  // Its lines reach every edge of the view.
  for (cv::IntPoint p : {cv::IntPoint{a.x, 0}, {a.x, view.y2 - 1}, {0, a.y}, {view.x2 - 1, a.y}})
    EXPECT_NE(mouse::PixelAt(p), clean[static_cast<std::size_t>(p.y) * view.x2 + p.x] & 0xFFFFFF) << p.x << "," << p.y;
  mouse::Post(cv::kEvMouseMove, b.x, b.y);
  EXPECT_EQ(mouse::PixelAt(cv::IntPoint{a.x, 1}), clean[static_cast<std::size_t>(view.x2) + a.x] & 0xFFFFFF);
  EXPECT_NE(mouse::PixelAt(cv::IntPoint{b.x, 1}), clean[static_cast<std::size_t>(view.x2) + b.x] & 0xFFFFFF);
  // The pan tool does not snap: no crosshair; back at the select tool it follows again.
  cv::SetCurrentToolByCommand(1702);
  EXPECT_TRUE(mouse::Pixels() == clean);
  mouse::Post(cv::kEvMouseMove, a.x, a.y);
  EXPECT_TRUE(mouse::Pixels() == clean);
  cv::SetCurrentToolByCommand(1701);
  mouse::Post(cv::kEvMouseMove, a.x, a.y);
  EXPECT_FALSE(mouse::Pixels() == clean);
  // A repaint keeps it over the map; the key again takes it away.
  cv::RedrawMapHighlights(FrontMap());
  EXPECT_FALSE(mouse::Pixels() == clean);
  mouse::Key('C');
  EXPECT_EQ(cv::IsCrosshairOn(), 0);
  EXPECT_TRUE(mouse::Pixels() == clean);
}

TEST_F(MapToolHandles, TheTraceFollowsTheBoundaryTheShorterOrTheLongerWay) {
  ASSERT_TRUE(cv::SetSnapThreshold(FrontMap(), 1, 6));
  mouse::Key('S');
  ASSERT_EQ(cv::GetWindowSnapMode(FrontMap()), 1);
  auto moveTo = [](double x, double y) {
    const cv::IntPoint p = mouse::ToPixel(x, y);
    mouse::Post(cv::kEvMouseMove, p.x + 2, p.y - 1);   // near enough to snap
  };
  auto coords = [](const std::vector<cv::IntPoint> &nodes) {
    std::vector<std::pair<double, double>> out;
    cv::CoordSys cs{};
    cv::GetTableCoordSys(cv::FindTable("shapes"), &cs);
    for (const cv::IntPoint &n : nodes) {
      cv::DblPoint d{};
      cv::IntPointsToCoords(&n, &d, &cs, 1);
      out.emplace_back(std::round(d.x), std::round(d.y));
    }
    return out;
  };
  moveTo(0, 0);
  ASSERT_EQ(cv::SetTraceStartFromSnap(FrontMap()), 1);
  moveTo(40, 0);
  std::vector<cv::IntPoint> nodes;
  const cv::LayerRecord *layer = nullptr;
  // The switch is off: no trace unless the longer way is asked for.
  EXPECT_EQ(cv::TraceBetweenSnaps(FrontMap(), 0, 0, &nodes, &layer), 0);
  mouse::Key('t');
  ASSERT_EQ(cv::IsTraceModeOn(), 1);
  ASSERT_EQ(cv::TraceBetweenSnaps(FrontMap(), 0, 0, &nodes, &layer), 1);
  using Path = std::vector<std::pair<double, double>>;
  EXPECT_EQ(coords(nodes), (Path{{0, 0}, {40, 0}}));
  ASSERT_EQ(cv::TraceBetweenSnaps(FrontMap(), 1, 0, &nodes, &layer), 1);
  EXPECT_EQ(coords(nodes), (Path{{0, 0}, {0, 40}, {40, 40}, {40, 0}}));
  // From the other end the path runs the other way.
  moveTo(0, 40);
  ASSERT_EQ(cv::SetTraceStartFromSnap(FrontMap()), 1);
  moveTo(40, 40);
  ASSERT_EQ(cv::TraceBetweenSnaps(FrontMap(), 0, 0, &nodes, &layer), 1);
  EXPECT_EQ(coords(nodes), (Path{{0, 40}, {40, 40}}));
  // The end of the line is on no boundary with the square's node.
  moveTo(-20, -60);
  EXPECT_EQ(cv::TraceBetweenSnaps(FrontMap(), 0, 0, &nodes, &layer), 0);
  // Without a start nothing is traced.
  cv::ClearTraceStart();
  moveTo(40, 40);
  EXPECT_EQ(cv::TraceBetweenSnaps(FrontMap(), 1, 1, &nodes, &layer), 0);
}

}  // namespace map_tool_handles_test
}  // namespace
