// The display's pointer and key input delivered to the window it came over, as the
// framework delivers every input: the window's event procedure gets the press, release,
// move, double click or key, the raw window procedure the wheel.
#pragma once

#include "platform/desktop/desktop_abi.h"
#include "platform/framework/framework.h"

namespace cv {

int DeliverDesktopInput(FwObject window, const CvdInput &input);

}  // namespace cv
