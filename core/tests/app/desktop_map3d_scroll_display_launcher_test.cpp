// The middle button held over a 3D window on the tests' display, as a user works it: the
// pointer pressed with xdotool's real middle button and moved 100 pixels to the right of
// where it went down scrolls the camera to the right while the button is held, each tick by
// half of what a drag of the pan tool by a quarter of that offset gives; the release ends
// the scrolling. The cameras are read with Map3DInfo through the automation bus.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_map3d_scroll_display_launcher_test {

using namespace desktopdisplay;

struct Camera {
  double p[3], f[3];
};

Camera ReadCamera(DesktopSession &run) {
  Camera c{};
  for (int k = 0; k < 3; ++k) {
    c.p[k] = run.Number("Map3DInfo(WindowID(2), " + std::to_string(10 + k) + ")");
    c.f[k] = run.Number("Map3DInfo(WindowID(2), " + std::to_string(13 + k) + ")");
  }
  return c;
}

// Kansas in the map's system, the camera straight above it looking down, north up.
const char *kAboveKansas =
    "Set Map3D Window WindowID(2) Camera Position (-205331.88, 1727123.65, 3000000) "
    "FocalPoint (-205331.88, 1727123.65, 0) Orientation (0, 1, 0, 0, 0, 0, 0, 0)";

TEST(DesktopMap3DScrollDisplay, TheMiddleButtonHeldScrollsTowardThePointer) {
  DesktopSession run("desktop_map3d_scroll_display");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  const std::string states = std::string(CV_FIXTURES_DIR) + "/us/states.tab";
  ASSERT_EQ(run.Do("Open Table \"" + states + "\""), "()");
  ASSERT_EQ(run.Do("Map From states"), "()");
  ASSERT_EQ(run.Do("Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000"), "()") << run.Log();
  ASSERT_EQ(run.Do("Set Window WindowID(2) Max"), "()");
  ASSERT_EQ(run.Do(kAboveKansas), "()");
  Pause(800);
  const std::string frame = run.frame();
  const std::string geometry = run.Xdo("getwindowgeometry --shell " + frame);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(width, 400) << geometry;
  ASSERT_GT(height, 400) << geometry;
  const int cx = width / 2, cy = height * 36 / 100;
  auto at = [&](int x, int y) { return "--window " + frame + " " + std::to_string(x) + " " + std::to_string(y); };

  // The pan tool dragged 25 pixels to the left: twice one tick's move.
  run.Do("Run Menu Command 1702");
  const Camera home = ReadCamera(run);
  run.Xdo("mousemove " + at(cx, cy) + " mousedown 1 mousemove " + at(cx - 10, cy) + " mousemove " + at(cx - 25, cy) +
          " mouseup 1");
  Pause(800);
  const Camera panned = ReadCamera(run);
  const double step = (panned.f[0] - home.f[0]) / 2;
  ASSERT_GT(step, 1.0) << "the pan tool's drag did not move the camera east";
  ASSERT_EQ(run.Do(kAboveKansas), "()");
  run.Do("Run Menu Command 1701");
  Pause(500);

  // The middle button held, the pointer 100 pixels to the right: the camera goes east
  // while the button is down.
  const Camera before = ReadCamera(run);
  run.Xdo("mousemove " + at(cx, cy) + " mousedown 2 mousemove " + at(cx + 50, cy) + " mousemove " + at(cx + 100, cy));
  Camera moving = before;
  for (int i = 0; i < 50 && moving.f[0] - before.f[0] < 3 * step; ++i, Pause(100)) moving = ReadCamera(run);
  run.Xdo("mouseup 2");
  EXPECT_GE(moving.f[0] - before.f[0], 3 * step) << "the camera did not scroll while the button was held\n" << run.Log();
  Pause(500);
  const Camera released = ReadCamera(run);
  Pause(500);
  const Camera later = ReadCamera(run);
  // The release ended it: nothing moves after.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(later.f[k], released.f[k]) << k;
  // Camera and focal point together, east only, by whole ticks.
  const double scale = std::abs(before.p[2] - before.f[2]);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(released.p[k] - before.p[k], released.f[k] - before.f[k], 1e-6 * scale) << k;
  EXPECT_NEAR(released.f[1], before.f[1], 1e-6 * scale);
  EXPECT_NEAR(released.f[2], before.f[2], 1e-6 * scale);
  const double ticks = (released.f[0] - before.f[0]) / step;
  EXPECT_GE(ticks, 3);
  EXPECT_NEAR(ticks, std::round(ticks), 1e-3) << "a move of " << released.f[0] - before.f[0] << " against ticks of "
                                              << step;
  EXPECT_TRUE(run.Screenshot("desktop_map3d_scroll_screenshot.png"));
  EXPECT_TRUE(run.End()) << "the run did not end";
}

}  // namespace desktop_map3d_scroll_display_launcher_test
}  // namespace
