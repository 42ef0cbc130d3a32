// Navigation and picking through the window's own mouse and key events: a drag of the rotate
// tool turns the camera a quarter of a degree a pixel, the pan tool moves camera and focal
// point together, the zoom tools bring the point or rectangle to the middle and zoom by
// 4/3 (3/4) a click or by the rectangle's share of the view, the wheel by 1.1 a notch, the previous view swaps back and forth,
// the pick tool selects the row of the prism under the click, W switches wireframe, and the
// middle button held scrolls the camera toward the pointer at each tick of its timer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/app.h"
#include "map3d_support.h"
#include "windows/map3d/map3d_window.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "menus/menu_records.h"
#include "windows/events/mouse_wheel.h"
#include "windows/events/pan_scroll.h"
#include "platform/framework/fw_menus.h"
#include "queries/queries.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace map3d_navigation_test {

class Map3DNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!map3dtest::UseTestDisplay(&why)) FAIL() << why;
    map3dtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("map3d-navigation");
    map3dtest::MakeSquares(folder_, "blocks", {{0, 0, 50, 10, "a"}, {100, 0, 50, 30, "b"}, {200, 0, 50, 20, "c"}});
    ASSERT_EQ(map3dtest::Run("Create PrismMap From Window FrontWindow() blocks With v"), 1) << map3dtest::LastErrorText();
    window_ = map3dtest::Front3D();
    ASSERT_NE(window_, 0);
    Home();
  }
  void TearDown() override {
    cv::SetCurrentMapTool(0);
    cv::CloseAllAppWindows();
    map3dtest::Run("Close All");
  }
  // The camera 600 m south of the middle square, 400 m up, looking at it, its view up
  // square to the view.
  void Home() {
    ASSERT_EQ(map3dtest::Run("Set Map3D Window FrontWindow() Camera Position (125, -575, 400) FocalPoint (125, 25, 0) "
                             "Orientation (0, 4, 6, 0, 0, 0, 0, 0)"),
              1);
  }
  void Mouse(int code, int x, int y) {
    cv::WindowEvent e{};
    e.code = static_cast<std::uint32_t>(code);
    e.position = static_cast<std::uint32_t>((x & 0xFFFF) | (y << 16));
    e.button = 0;
    cv::DispatchWindowEvent(window_, &e);
  }
  void Camera(double p[3], double f[3], double u[3]) { ASSERT_EQ(cv::GetMap3DCamera(window_, p, f, u), 1); }
  cv::FwObject window_ = 0;
  std::string folder_;
};

double Length(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double Angle(const double a[3], const double b[3]) {
  const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  return std::acos(std::max(-1.0, std::min(1.0, dot / (la * lb)))) * 180 / M_PI;
}

struct DragCase {
  const char *what;
  int dx, dy;
  double turn;      // degrees between the views before and after
};

TEST_F(Map3DNavigation, RotateDragsTurnAQuarterDegreeAPixel) {
  const DragCase cases[] = {{"right 40", 40, 0, 10}, {"down 40", 0, 40, 10}, {"left 120", -120, 0, 30}};
  cv::SetCurrentMapTool(0);
  for (const DragCase &c : cases) {
    SCOPED_TRACE(c.what);
    Home();
    double p0[3], f0[3], u0[3];
    Camera(p0, f0, u0);
    Mouse(cv::kEvMouseDown, 300, 200);
    Mouse(cv::kEvMouseMove, 300 + c.dx / 2, 200 + c.dy / 2);
    Mouse(cv::kEvMouseUp, 300 + c.dx, 200 + c.dy);
    double p1[3], f1[3], u1[3];
    Camera(p1, f1, u1);
    const double d0[3] = {p0[0] - f0[0], p0[1] - f0[1], p0[2] - f0[2]};
    const double d1[3] = {p1[0] - f1[0], p1[1] - f1[1], p1[2] - f1[2]};
    EXPECT_NEAR(Angle(d0, d1), c.turn, 1e-6);
    EXPECT_NEAR(Length(p1, f1), Length(p0, f0), 1e-6);
    // The previous view is the one before the press.
    ASSERT_EQ(cv::RunMap3DCommand(window_, 2106), 1);
    double p2[3], f2[3], u2[3];
    Camera(p2, f2, u2);
    EXPECT_NEAR(Length(p2, p0), 0, 1e-6);
    ASSERT_EQ(cv::RunMap3DCommand(window_, 2106), 1);
    Camera(p2, f2, u2);
    EXPECT_NEAR(Length(p2, p1), 0, 1e-6);
  }
}

TEST_F(Map3DNavigation, PanMovesCameraAndFocalPointTogether) {
  cv::SetCurrentMapTool(19);
  double p0[3], f0[3], u0[3];
  Camera(p0, f0, u0);
  Mouse(cv::kEvMouseDown, 300, 200);
  Mouse(cv::kEvMouseUp, 260, 200);
  double p1[3], f1[3], u1[3];
  Camera(p1, f1, u1);
  const double moved[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double movedFocal[3] = {f1[0] - f0[0], f1[1] - f0[1], f1[2] - f0[2]};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(moved[k], movedFocal[k], 1e-6);
  // Dragging left moves the view to the east (the camera looks north).
  EXPECT_GT(moved[0], 1);
  EXPECT_NEAR(moved[1], 0, 1e-6);
}

// Middle-button scrolling through the frame's raw procedure, as the framework hands it the
// native messages: with the pointer held away from the anchor, one tick of the scroll timer
// moves the camera as half a drag of the pan tool by a quarter of the offset the other way
// (whole pixels); within 15 pixels nothing moves, and the release ends the scrolling.
TEST_F(Map3DNavigation, TheMiddleButtonScrollsTowardThePointer) {
  const struct {
    const char *what;
    int dx, dy;    // the pointer from the anchor
    int px, py;    // the pan tool's drag of twice the tick's move
  } cases[] = {
      {"right", 100, 0, -25, 0},
      {"left, the quarter cut to whole pixels", -103, 0, 25, 0},
      {"just past the dead zone", 18, 0, -4, 0},
      {"down", 0, 40, 0, -10},
      {"up and right", 60, -80, -15, 20},
      {"down past the dead zone, right within it", 15, 30, 0, -7},
      {"within the dead zone", 15, -15, 0, 0},
  };
  auto point = [](int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                      static_cast<std::uint16_t>(x));
  };
  constexpr int kX = 300, kY = 200;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // What the pan tool's drag does, twice what one tick should.
    Home();
    cv::SetCurrentMapTool(19);
    double p0[3], f0[3], u0[3], p1[3], f1[3], u1[3];
    Camera(p0, f0, u0);
    Mouse(cv::kEvMouseDown, kX, kY);
    Mouse(cv::kEvMouseUp, kX + c.px, kY + c.py);
    Camera(p1, f1, u1);
    cv::SetCurrentMapTool(0);
    Home();
    cv::ResetPanScroll();
    ASSERT_EQ(cv::FrameWndProc(window_, cv::kFwMsgMButtonDown, 0, point(kX, kY)), 1);
    EXPECT_TRUE(cv::IsPanScrollOn());
    cv::FrameWndProc(window_, cv::kFwMsgMouseMove, 0, point(kX + c.dx, kY + c.dy));
    double q0[3], g0[3], v0[3], q1[3], g1[3], v1[3];
    Camera(q0, g0, v0);
    EXPECT_EQ(cv::PanScrollStep(), c.px || c.py ? 1 : 0);
    Camera(q1, g1, v1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(q1[k] - q0[k], (p1[k] - p0[k]) / 2, 1e-6) << k;
      EXPECT_NEAR(g1[k] - g0[k], (f1[k] - f0[k]) / 2, 1e-6) << k;
    }
    if (c.px || c.py) { EXPECT_GT(Length(q1, q0), 0.1); }
    // The release ends the held scrolling: the timer's ticks move nothing more.
    cv::FrameWndProc(window_, cv::kFwMsgMButtonUp, 0, point(kX + c.dx, kY + c.dy));
    EXPECT_FALSE(cv::IsPanScrollOn());
    EXPECT_EQ(cv::PanScrollStep(), 0);
  }
  cv::ResetPanScroll();
}

struct ZoomCase {
  const char *what;
  int tool;
  int dx1, dy1, dx2, dy2;  // press and release, from the middle of the view
  double factor;           // the distance to the focal point is divided by it
};

TEST_F(Map3DNavigation, ZoomToolsZoomByAClickOrTheRectangleDragged) {
  const ZoomCase cases[] = {
      {"click in", 10, 0, 0, 0, 0, 1.333},
      {"click out", 11, 0, 0, 0, 0, 0.75},
      {"a press and release 3 pixels apart is a click", 10, -2, 3, 0, 0, 1.333},
      {"half the width in", 10, 0, 0, 0, 0, std::pow(1.02, 50)},
      {"half the width out", 11, 0, 0, 0, 0, std::pow(1.02, -50)},
  };
  int c[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(window_, c);
  const int width = c[2] - c[0], height = c[3] - c[1];
  const int cx = width / 2, cy = height / 2;
  for (const ZoomCase &k : cases) {
    SCOPED_TRACE(k.what);
    Home();
    cv::SetCurrentMapTool(k.tool);
    int x1 = cx + k.dx1, y1 = cy + k.dy1, x2 = cx + k.dx2, y2 = cy + k.dy2;
    if (std::string(k.what).rfind("half", 0) == 0) {
      // A rectangle half the view's width and a quarter of its height, around the middle.
      x1 = cx - width / 4;
      x2 = x1 + width / 2;
      y1 = cy - height / 8;
      y2 = y1 + height / 4;
    }
    double p0[3], f0[3], u0[3];
    Camera(p0, f0, u0);
    Mouse(cv::kEvMouseDown, x1, y1);
    Mouse(cv::kEvMouseMove, x2, y2);
    Mouse(cv::kEvMouseUp, x2, y2);
    double p1[3], f1[3], u1[3];
    Camera(p1, f1, u1);
    const double expected = Length(p0, f0) / k.factor;
    EXPECT_NEAR(Length(p1, f1), expected, 1e-3 * expected);
    // Centred on the middle: the focal point stays.
    EXPECT_NEAR(Length(f1, f0), 0, 2.0);
  }
}

TEST_F(Map3DNavigation, AZoomClickBringsThePointClickedToTheMiddle) {
  int c[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(window_, c);
  const int cx = (c[2] - c[0]) / 2, cy = (c[3] - c[1]) / 2;
  double before[3];
  std::int32_t row = 0;
  // A point of the middle square's top, right of the middle of the view.
  ASSERT_EQ(cv::PickMap3D(window_, cx + 15, cy, before, &row), 1);
  ASSERT_EQ(row, 2);
  cv::SetCurrentMapTool(10);
  Mouse(cv::kEvMouseDown, cx + 15, cy);
  Mouse(cv::kEvMouseUp, cx + 15, cy);
  double after[3];
  ASSERT_EQ(cv::PickMap3D(window_, cx, cy, after, &row), 1);
  EXPECT_NEAR(after[0], before[0], 3.0);
  EXPECT_NEAR(after[1], before[1], 3.0);
  EXPECT_GT(after[0], 126.0) << "the view moved east, where the click was";
}

// The wheel over the window: a notch away zooms in by 1.1, one towards the user out by 0.91.
TEST_F(Map3DNavigation, TheWheelZoomsANotchAtATime) {
  const struct {
    int delta;
    double factor;
  } notches[] = {{120, 1.1}, {-120, 0.91}, {240, 1.1 * 1.1}};
  for (const auto &n : notches) {
    SCOPED_TRACE(n.delta);
    Home();
    double p0[3], f0[3], u0[3];
    Camera(p0, f0, u0);
    cv::ResetMouseWheel();
    cv::HandleMouseWheel(window_, n.delta, 0);
    double p1[3], f1[3], u1[3];
    Camera(p1, f1, u1);
    EXPECT_NEAR(Length(p1, f1), Length(p0, f0) / n.factor, 1e-3 * Length(p0, f0));
  }
}

TEST_F(Map3DNavigation, PickToolSelectsTheRowUnderTheClick) {
  cv::SetCurrentMapTool(15);
  struct Spot {
    double x, y;
    int row;
  } spots[] = {{25, 25, 1}, {125, 25, 2}, {225, 25, 3}};
  for (const Spot &s : spots) {
    SCOPED_TRACE(s.row);
    char text[300];
    std::snprintf(text, sizeof text,
                  "Set Map3D Window FrontWindow() Camera Position (%g, %g, 5000) FocalPoint (%g, %g, 0) "
                  "Orientation (0, 1, 0, 0, 0, 0, 0, 0)",
                  s.x, s.y, s.x, s.y);
    ASSERT_EQ(map3dtest::Run(text), 1);
    int c[4] = {0, 0, 0, 0};
    cv::GetWindowClientRect(window_, c);
    Mouse(cv::kEvMouseDown, (c[2] - c[0]) / 2, (c[3] - c[1]) / 2);
    Mouse(cv::kEvMouseUp, (c[2] - c[0]) / 2, (c[3] - c[1]) / 2);
    cv::TableRecord *table = cv::Map3DPrismTable(window_);
    ASSERT_NE(table, nullptr);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(cv::IsRowSelected(table, row) != 0, row == s.row) << "row " << row;
  }
}

TEST_F(Map3DNavigation, KeyWSwitchesWireframeAndItsCheckMark) {
  for (int expected : {1, 0}) {
    cv::WindowEvent e{};
    e.code = cv::kEvKey;
    e.param1 = 'w';
    cv::DispatchWindowEvent(window_, &e);
    EXPECT_EQ(cv::IsFwMenuCommandChecked(2104), expected);
  }
}

}  // namespace map3d_navigation_test
}  // namespace

namespace {
namespace map3d_navigation_test {

// In front, the window offers its own tools and commands only; the map's tool in use gives
// way to the rotate tool, and the map in front again has its tools back.
TEST_F(Map3DNavigation, TheWindowInFrontOffersItsToolsAndCommands) {
  cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  cv::ActivateAppWindow(map);
  cv::SetCurrentMapTool(cv::kToolMarqueeSelect);
  cv::ActivateAppWindow(window_);
  for (unsigned c : {1701u, 1702u, 1705u, 1706u, 1707u, 2101u, 2104u, 2106u, 203u}) EXPECT_EQ(cv::IsFwMenuCommandEnabled(c), 1) << c;
  for (unsigned c : {1703u, 1711u, 1722u, 202u}) EXPECT_EQ(cv::IsFwMenuCommandEnabled(c), 0) << c;
  EXPECT_EQ(cv::GetCurrentMapTool(), 0);
}

// What the menus and pads show: the window's own commands 2101-2107 enabled while it is in
// front (Wireframe checked as it is), greyed with another window in front or none; run from
// elsewhere they say the front window is no 3D window.
TEST_F(Map3DNavigation, ItsCommandsAreShownEnabledOnlyWithItInFront) {
  const unsigned own[] = {2101, 2102, 2103, 2104, 2105, 2106, 2107};
  cv::ActivateAppWindow(window_);
  for (unsigned c : own) EXPECT_EQ(cv::IsMenuCommandShownEnabled(c), 1) << c;
  ASSERT_EQ(map3dtest::Run("Run Menu Command 2104"), 1) << map3dtest::LastErrorText();
  EXPECT_EQ(cv::IsFwMenuCommandChecked(2104), 1);
  cv::FwObject map = cv::GetTopWindowOfType(cv::kWinMap);
  cv::ActivateAppWindow(map);
  for (unsigned c : own) EXPECT_EQ(cv::IsMenuCommandShownEnabled(c), 0) << c;
  unsigned error = 0;
  EXPECT_EQ(map3dtest::Run("Run Menu Command 2101", &error), 0);
  EXPECT_EQ(error, 1422u);
  cv::ActivateAppWindow(window_);
  EXPECT_EQ(cv::IsMenuCommandShownEnabled(2101), 1);
  cv::CloseAllAppWindows();
  for (unsigned c : own) EXPECT_EQ(cv::IsMenuCommandShownEnabled(c), 0) << c;
}

}  // namespace map3d_navigation_test
}  // namespace
