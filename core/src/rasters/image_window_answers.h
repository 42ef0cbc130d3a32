// The image tool windows worked by the run's answers (no display). See the .cpp.
#pragma once

#include "platform/framework/framework_app.h"

namespace cv {

// Works the answer waiting for the window's template on the window's controls; the window
// is cancelled (its control cancelId pressed) when it is still open afterwards, or when no
// answer waits. 1 when an answer was given. On the desktop, with no answer waiting, the window stays open for its user and the call
// returns once it is closed.
int WorkImageWindowAnswers(FwObject window, unsigned templateId, int cancelId);
// 1 while the window's Cancel is pressed by the run (its answer used up or faulty, no answer
// without a display, the run ending) rather than by the window's user.
int IsImageWindowCancelledByRun();

}  // namespace cv
