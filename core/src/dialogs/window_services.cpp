// Two measurements the dialog functions share: where the last input happened, and the
// dialog base units. Headless, the input position is whatever the framework's input (or
// a test) last set; the base units are those of the dialog font the templates assume.
#include "dialog_controls.h"

namespace cv {

namespace {
constexpr int kAttrMessageX = 20007;
constexpr int kAttrMessageY = 20008;
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
}  // namespace

void GetMessagePoint(int *x, int *y) {
  // Both coordinates come back unsigned, as the 16-bit halves of the native word do.
  if (x) *x = static_cast<int>(GetWinAttr(kFwApplication, kAttrMessageX) & 0xFFFF);
  if (y) *y = static_cast<int>(GetWinAttr(kFwApplication, kAttrMessageY) & 0xFFFF);
}

void SetMessagePoint(int x, int y) {
  SetWinAttr(kFwApplication, kAttrMessageX, x);
  SetWinAttr(kFwApplication, kAttrMessageY, y);
}

void GetDialogBaseUnitsXY(int *x, int *y) {
  if (x) *x = kBaseUnitX;
  if (y) *y = kBaseUnitY;
}

}  // namespace cv
