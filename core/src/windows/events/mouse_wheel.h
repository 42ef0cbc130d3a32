// The mouse wheel over document windows: map and layout windows zoom a step per notch
// (forward in, back out, as the + and - keys do), browsers scroll a line per notch, and
// with Ctrl held any of them scrolls a line instead. A high-resolution wheel sends parts of
// a notch: they are added with their signs, and every whole notch (120) the total passes
// makes a step in its direction; what is left over waits for the next part. Over the
// Lexaform window the wheel alone does nothing; with Ctrl each turn moves its text a line.
#pragma once

#include "platform/framework/framework.h"

namespace cv {

constexpr int kWheelNotch = 120;

// The wheel turned by delta (positive: forward) over a window (the frame or null stands for
// the front document window). Answers the number of steps made (negative: back).
int HandleMouseWheel(FwObject window, int delta, int ctrl);
// The part of a notch waiting (forgotten when the front window changes).
int GetWheelRemainder();
void ResetMouseWheel();

}  // namespace cv
