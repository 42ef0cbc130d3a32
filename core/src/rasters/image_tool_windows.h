// The image tool windows (registration, display adjustment) on the desktop: their controls
// are shown over the window's picture, and what the user does to one is taken as the step
// of an answer would be (core/src/rasters/image_window_answers.cpp).
#pragma once

#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

// The template of the window when it is one of the image tool windows; 0 otherwise.
int IsImageToolWindow(FwObject window);
// The user's doing on a control of such a window; the fault (kFwFaultNone when taken).
int DeliverImageWindowStep(FwObject window, const FwScriptStep &step);

}  // namespace cv
