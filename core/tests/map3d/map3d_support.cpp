/*
 * Drives the 3D window tests through statement text, with one shared string holding the error text
 * of the latest run. UseTestDisplay and PrepareDrawing set up the environment and drawing state
 * first. MakeSquares then leaves a map in front for a Create PrismMap statement to build on, and
 * PickFromAbove measures the window that Front3D finds.
 */
#include "map3d_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map3d/map3d_window.h"
#include "foundation/paths.h"
#include "windows/registry/window_registry.h"
#include "statement_support.h"

namespace map3dtest {

namespace {
std::string g_lastError;
}  // namespace

bool UseTestDisplay(std::string *why) {
  const char *display = std::getenv("CV_TEST_DISPLAY");
  if (!display || !display[0]) {
    *why = "no test display: start one with scripts/servers/xvfb.sh (CV_TEST_DISPLAY is not set)";
    return false;
  }
  // The last argument replaces a DISPLAY already set, so windows open on the test display and not
  // on the developer's own screen.
  setenv("DISPLAY", display, 1);
  // The tests' cache folder goes away with them: Mesa keeps no shader cache there.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  return true;
}

int Run(const std::string &text, unsigned *error) { return cvtest::RunStatement(text, error, &g_lastError); }

const std::string &LastErrorText() { return g_lastError; }

// A failed ASSERT returns from this helper only; the calling test runs on.
void MakeSquares(const std::string &folder, const std::string &name, const std::vector<Square> &squares) {
  ASSERT_EQ(Run("Create Table " + name + " (label Char(12), v Float) File \"" + folder + "/" + name + ".tab\""), 1)
      << LastErrorText();
  ASSERT_EQ(Run("Create Map For " + name + " CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1)
      << LastErrorText();
  ASSERT_EQ(Run("Set CoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)"), 1) << LastErrorText();
  ASSERT_EQ(Run("Dim square_region As Object"), 1);
  for (const Square &s : squares) {
    char text[400];
    // Corners run round the square: x 100, y 0, side 50 gives (100, 0) (150, 0) (150, 50) (100,
    // 50).
    std::snprintf(text, sizeof text, "Create Region Into Variable square_region 1 4 (%g, %g) (%g, %g) (%g, %g) (%g, %g)",
                  s.x, s.y, s.x + s.side, s.y, s.x + s.side, s.y + s.side, s.x, s.y + s.side);
    ASSERT_EQ(Run(text), 1) << LastErrorText();
    std::snprintf(text, sizeof text, "Insert Into %s (obj, label, v) Values (square_region, \"%s\", %.17g)", name.c_str(),
                  s.label, s.value);
    ASSERT_EQ(Run(text), 1) << LastErrorText();
  }
  // Frees the name, so a test can call this again without its Dim failing.
  ASSERT_EQ(Run("Undim square_region"), 1);
  ASSERT_EQ(Run("Commit Table " + name), 1) << LastErrorText();
  ASSERT_EQ(Run("Map From " + name), 1) << LastErrorText();
}

cv::FwObject Front3D() { return cv::GetTopWindowOfType(cv::kWin3DMap); }

int Count3D() {
  int n = 0;
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor)) n += r->type == cv::kWin3DMap && !r->closing;
  return n;
}

// The view-up is the y axis because z would lie along the line of sight, which Set Map3D refuses.
// The camera stays moved afterwards.
bool PickFromAbove(cv::FwObject window, double x, double y, double *z, int *row, double height) {
  char text[400];
  std::snprintf(text, sizeof text,
                "Set Map3D Window %ld Camera Position (%.17g, %.17g, %.17g) FocalPoint (%.17g, %.17g, 0) "
                "Orientation (0, 1, 0, 0, 0, 1, 0, 0)",
                static_cast<long>(window), x, y, height, x, y);
  if (Run(text) != 1) return false;
  int c[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(window, c);
  double world[3] = {0, 0, 0};
  std::int32_t hit = 0;
  // The focal point projects to the middle of the client area, so that pixel looks at (x, y).
  const int picked = cv::PickMap3D(window, (c[2] - c[0]) / 2, (c[3] - c[1]) / 2, world, &hit);
  *z = world[2];
  *row = hit;
  return picked != 0;
}

void PrepareDrawing() {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::ResetDisplayScale();
  cv::InitFonts();
}

}  // namespace map3dtest
