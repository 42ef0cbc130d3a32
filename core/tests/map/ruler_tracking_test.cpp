// The ruler window measuring the other tools' gestures: nothing while it is closed; a
// rectangle drag shows its diagonal until the release; a polyline is measured click by
// click to its double-click (Backspace takes the last node off the measurement too). The
// ruler tool's own path on a longitude/latitude map against great-circle lengths from
// PROJ's geod (scripts/make_ruler_references.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/tool_windows/ruler_window.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "tool_mouse_support.h"
#include "windows/tool_windows/tool_windows.h"
#include "platform/framework/fw_window_services.h"

using namespace maptest;
namespace mouse = toolmouse;

namespace {
namespace ruler_tracking_test {

class RulerTracking : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    RunStatement("Set Drag Threshold 0.5");
    ASSERT_NO_FATAL_FAILURE(mouse::PlaneShapes("ruler_tracking"));
    ASSERT_EQ(RunStatement("Set Map Distance Units \"m\""), 1);
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    if (cv::GetRulerWindow()) cv::ShowToolWindow(cv::GetRulerWindow(), 0);
    CloseAll();
  }
  static void OpenRuler() {
    ASSERT_EQ(RunStatement("Open Window Ruler"), 1);
    ASSERT_TRUE(cv::GetRulerWindow() && cv::IsWindowShown(cv::GetRulerWindow()));
  }
  static double Current() { return cv::GetRulerRecord()->current; }
  static double Total() { return cv::GetRulerRecord()->total; }
  // The map distance between two clicked pixels (the points the tools really got).
  static double Between(cv::IntPoint a, cv::IntPoint b) {
    const cv::DblPoint p = mouse::ToMap(a), q = mouse::ToMap(b);
    return std::hypot(q.x - p.x, q.y - p.y);
  }
  mouse::ToolClock clock_;
};

TEST_F(RulerTracking, AClosedRulerMeasuresNothing) {
  cv::SetCurrentToolByCommand(1713);   // polyline
  mouse::Click(mouse::ToPixel(-80, 0));
  mouse::DoubleClick(mouse::ToPixel(-40, 20));
  EXPECT_EQ(cv::RulerPointCount(), 0);
  EXPECT_EQ(cv::IsRulerTracking(), 0);
}

TEST_F(RulerTracking, ARectangleDragShowsItsDiagonalUntilTheRelease) {
  ASSERT_NO_FATAL_FAILURE(OpenRuler());
  cv::SetCurrentToolByCommand(1717);   // rectangle
  const cv::IntPoint a = mouse::ToPixel(-80, 30), b = mouse::ToPixel(-50, -10);
  mouse::Post(cv::kEvMouseDown, a.x, a.y);
  mouse::AdvanceClock(60);
  mouse::Post(cv::kEvMouseMove, b.x, b.y);
  EXPECT_EQ(cv::IsRulerTracking(), 1);
  EXPECT_NEAR(Current(), Between(a, b), 1e-6);
  EXPECT_NEAR(Current(), 50, 1.0);
  char line[128] = "", second[128] = "";
  cv::GetRulerLines(line, sizeof line, second, sizeof second);
  EXPECT_NE(std::string(line).find(" m "), std::string::npos) << line;
  mouse::Post(cv::kEvMouseUp, b.x, b.y);
  EXPECT_EQ(cv::IsRulerTracking(), 0);
  EXPECT_EQ(Current(), 0);
  EXPECT_EQ(Total(), 0);
}

TEST_F(RulerTracking, APolylineIsMeasuredClickByClickToItsDoubleClick) {
  ASSERT_NO_FATAL_FAILURE(OpenRuler());
  cv::SetCurrentToolByCommand(1713);
  const cv::IntPoint a = mouse::ToPixel(-80, 0), b = mouse::ToPixel(-50, 0), c = mouse::ToPixel(-50, 30),
                     d = mouse::ToPixel(-20, 30);
  mouse::Click(a);
  mouse::Click(b);
  mouse::Click(d);
  EXPECT_EQ(cv::RulerPointCount(), 3);
  // Backspace takes the node back from the polyline and from the measurement.
  mouse::Key(8);
  EXPECT_EQ(cv::RulerPointCount(), 2);
  mouse::DoubleClick(c);
  EXPECT_EQ(cv::IsRulerTracking(), 0);
  EXPECT_EQ(cv::RulerPointCount(), 3);
  EXPECT_NEAR(Total(), Between(a, b) + Between(b, c), 1e-6);
  EXPECT_NEAR(Total(), 60, 2.0);
}

// While the ruler measures a shape or selection drag, or its own path, the window shows the
// ruler's pressed cursor, moves included; the tool's cursor comes back at the end. Tools
// drawn click by click keep their own cursor; a closed ruler changes nothing.
TEST_F(RulerTracking, MeasuredDragsShowTheRulersPressedCursorUntilTheEnd) {
  struct Case {
    unsigned command;
    bool rulerShown;
    bool pressed;
  };
  const Case cases[] = {{1717, true, true},  {1715, true, true},  {1716, true, true}, {1718, true, true},
                        {1722, true, true},  {1703, true, true},  {1712, true, false}, {1713, true, false},
                        {1717, false, false}};
  const cv::IntPoint a = mouse::ToPixel(-80, 30), b = mouse::ToPixel(-50, -10), c = mouse::ToPixel(-60, 0);
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.command << (k.rulerShown ? " ruler shown" : " ruler hidden"));
    if (k.rulerShown) ASSERT_NO_FATAL_FAILURE(OpenRuler());
    else if (cv::GetRulerWindow()) cv::ShowToolWindow(cv::GetRulerWindow(), 0);
    cv::SetCurrentToolByCommand(k.command);
    const int tool = cv::CommandToTool(k.command);
    const int own = cv::ToolCursorId(tool, 0);
    mouse::Post(cv::kEvMouseMove, a.x, a.y);
    ASSERT_EQ(cv::GetWinCursor(FrontMap()), own);
    mouse::Post(cv::kEvMouseDown, a.x, a.y);
    mouse::AdvanceClock(60);
    mouse::Post(cv::kEvMouseMove, b.x, b.y);
    EXPECT_EQ(cv::GetWinCursor(FrontMap()), k.pressed ? cv::kCursorRulerPressed : own);
    if (tool == cv::kToolPolyline) {
      mouse::DoubleClick(c);
    } else {
      mouse::Post(cv::kEvMouseUp, b.x, b.y);
    }
    EXPECT_EQ(cv::IsRulerTracking(), 0);
    EXPECT_EQ(cv::GetWinCursor(FrontMap()), own);
  }
  // The ruler tool's own path: pressed from the first click to the double-click.
  ASSERT_NO_FATAL_FAILURE(OpenRuler());
  cv::SetCurrentToolByCommand(1710);
  mouse::Click(a);
  mouse::Post(cv::kEvMouseMove, b.x, b.y);
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), cv::kCursorRulerPressed);
  mouse::DoubleClick(b);
  EXPECT_EQ(cv::GetWinCursor(FrontMap()), cv::ToolCursorId(cv::kMapToolRuler, 0));
}

TEST_F(RulerTracking, StreamModeAddsMeasuredPointsAsItAddsNodes) {
  ASSERT_NO_FATAL_FAILURE(OpenRuler());
  cv::SetStreamMode(1);
  for (const unsigned command : {1710u, 1713u}) {
    cv::SetCurrentToolByCommand(command);
    const cv::IntPoint a = mouse::ToPixel(-80, 0);
    mouse::Click(a);
    for (int step = 1; step <= 10; ++step) mouse::Post(cv::kEvMouseMove, a.x + 4 * step, a.y);
    // The click, then points at 12, 24 and 36 pixels.
    EXPECT_EQ(cv::RulerPointCount(), 4) << command;
    if (command == 1713) { EXPECT_EQ(cv::PointListCount(FrontMap()), 4); }
    mouse::DoubleClick(cv::IntPoint{a.x + 36, a.y + 20});
    EXPECT_EQ(cv::RulerPointCount(), 5) << command;
    EXPECT_NEAR(Total(), Between(a, cv::IntPoint{a.x + 36, a.y}) + Between(cv::IntPoint{a.x + 36, a.y}, cv::IntPoint{a.x + 36, a.y + 20}),
                1e-6)
        << command;
  }
  cv::SetStreamMode(0);
}

TEST_F(RulerTracking, TheRulerToolAgreesWithGreatCircleLengths) {
  CloseAll();
  OpenFixtureTables();
  ASSERT_EQ(RunStatement("Map From states"), 1);
  // The states are stored projected; the map shows longitudes and latitudes.
  ASSERT_EQ(RunStatement("Set Map CoordSys Earth Projection 1, 104"), 1);
  ASSERT_EQ(RunStatement("Set Map Center (-97, 39) Zoom 6000 Units \"km\""), 1);
  ASSERT_EQ(RunStatement("Set Map Distance Units \"m\" Distance Type Spherical"), 1);
  cv::SetCurrentToolByCommand(1710);
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/ruler_geodesic.csv");
  ASSERT_TRUE(in.good());
  std::string row;
  std::getline(in, row);   // the header
  int checked = 0;
  while (std::getline(in, row)) {
    for (char &ch : row)
      if (ch == ',') ch = ' ';
    std::istringstream fields(row);
    double lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0, metres = 0;
    ASSERT_TRUE(fields >> lon1 >> lat1 >> lon2 >> lat2 >> metres) << row;
    const cv::IntPoint a = mouse::ToPixel(lon1, lat1), b = mouse::ToPixel(lon2, lat2);
    mouse::Click(a);
    mouse::DoubleClick(b);
    // The clicks land on whole pixels: a pixel at each end is allowed for.
    const cv::DblPoint p = mouse::ToMap(cv::IntPoint{0, 0}), q = mouse::ToMap(cv::IntPoint{1, 0});
    const double pixel = std::fabs(q.x - p.x) * 111195.0;
    EXPECT_NEAR(Total(), metres, 2 * pixel) << row;
    EXPECT_LT(std::fabs(Total() - metres) / metres, 0.01) << row;
    cv::RulerClear();
    cv::RulerStart(FrontMap(), 1);
    ++checked;
  }
  EXPECT_EQ(checked, 4);
}

}  // namespace ruler_tracking_test
}  // namespace
