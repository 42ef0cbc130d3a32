// Two measurements the dialog functions share: where the last input happened, and the
// dialog base units. Headless, the input position is whatever the framework's input (or
// a test) last set; the base units are those of the dialog font the templates assume.
#include "dialogs/dialog_controls.h"
#include "platform/framework/fw_input.h"

namespace cv {

namespace {
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
}  // namespace

void GetMessagePoint(int *x, int *y) { GetFwPointerScreenPoint(x, y); }
void SetMessagePoint(int x, int y) { SetFwPointerScreenPoint(x, y); }

void GetDialogBaseUnitsXY(int *x, int *y) {
  if (x) *x = kBaseUnitX;
  if (y) *y = kBaseUnitY;
}

}  // namespace cv
