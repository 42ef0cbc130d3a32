// Matrix input forwarding (matrix_input_forwarding.h).
#include "dialogs/controls/matrix_input_forwarding.h"

#include "dialogs/controls/matrix_picker.h"
#include "platform/framework/fw_key_state.h"

namespace cv {

namespace {

// Hands a button's pointer moves, release and keys to the matrix of (owner, id), converting points
// to the popup's client pixels and virtual keys to framework codes before the matrix's own
// handlers run.
constexpr int kVirtualSpace = 32, kVirtualControl = 17;

// The shown matrix of (owner, id) and the point in its popup's client pixels.
MatrixControl *ShownMatrixAt(FwObject control, int *x, int *y, FwObject owner, int id) {
  MatrixControl *m = FindMatrixControl(owner, id);
  // A matrix can exist without a popup until its first opening, and a closed one keeps its window,
  // so both the window and the open flag are tested.
  if (!m || !m->popup || !(m->flags & kMatrixOpen)) return nullptr;
  int p[2] = {*x, *y};
  TranslateWinPoints(control, m->popup, p, 1);
  *x = p[0];
  *y = p[1];
  return m;
}

}  // namespace

void ForwardMouseMoveToMatrix(FwObject control, int x, int y, FwObject owner, int id) {
  // The final 1 reports the button as held, so a move over the cells selects like a drag and also
  // starts the tracking that MatrixMouseUp requires.
  if (MatrixControl *m = ShownMatrixAt(control, &x, &y, owner, id)) MatrixMouseMove(&m, x, y, 1);
}

void ForwardMouseUpToMatrix(FwObject control, int x, int y, FwObject owner, int id) {
  if (MatrixControl *m = ShownMatrixAt(control, &x, &y, owner, id)) MatrixMouseUp(&m, x, y);
}

std::int32_t TranslateMatrixKey(std::int32_t virtualKey) {
  switch (virtualKey) {
    case 33: return kFwKeyPageUp;
    case 34: return kFwKeyPageDown;
    case 35: return kFwKeyEnd;
    case 36: return kFwKeyHome;
    case 37: return kFwKeyLeft;
    case 38: return kFwKeyUp;
    case 39: return kFwKeyRight;
    case 40: return kFwKeyDown;
    default: return static_cast<std::uint16_t>(virtualKey);
  }
}

void ForwardKeyToMatrix(FwObject, std::int32_t virtualKey, FwObject owner, int id) {
  MatrixControl *m = FindMatrixControl(owner, id);
  if (!m) return;
  const int space = (GetFwKeyState(kVirtualSpace) & 128) ? 1 : 0;
  const int control = (GetFwKeyState(kVirtualControl) & 128) ? 1 : 0;
  HandleMatrixKey(m->popup, TranslateMatrixKey(virtualKey), space, control, &m);
}

}  // namespace cv
