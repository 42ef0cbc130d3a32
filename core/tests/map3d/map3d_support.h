// Helpers of the 3D window tests: the X display the off-screen drawing needs (from the test
// servers' CV_TEST_DISPLAY), statements run quietly with the first error kept, and tables of
// square regions with a value each.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/framework.h"

namespace map3dtest {

// Points DISPLAY at the test display; false with the reason when none was started.
bool UseTestDisplay(std::string *why);
// Runs a statement; the first posted error id goes to *error (0 none).
int Run(const std::string &text, unsigned *error = nullptr);
// The text of the first posted error of the last Run (empty none).
const std::string &LastErrorText();

struct Square {
  double x, y, side;
  double value;
  const char *label;
};
// A NonEarth (metres) table of squares, committed, and a map of it in front.
void MakeSquares(const std::string &folder, const std::string &name, const std::vector<Square> &squares);

cv::FwObject Front3D();
int Count3D();
// Looks straight down at (x, y) from height and picks the window's centre: the scene's z
// there and the row hit (0 none); false when nothing was hit.
bool PickFromAbove(cv::FwObject window, double x, double y, double *z, int *row, double height = 20000);
void PrepareDrawing();

}  // namespace map3dtest
