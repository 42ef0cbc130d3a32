// The floating windows (message, ruler, Info, theme legend and statistics windows and
// floating ButtonPads) follow the frame: minimising it hides those that show, restoring it
// shows exactly those again; a window hidden before the minimise stays hidden.
#pragma once

#include <vector>

#include "platform/framework/framework.h"

namespace cv {

constexpr unsigned kFwMsgSize = 0x0005;  // the frame's size message: 1 minimised, 0 or 2 shown
bool IsFloatingWindowType(int type);
// The frame was minimised (1) or restored or maximised (0, 2).
void FollowFrameShowState(int state);
// The windows hidden with the frame, waiting to show again.
const std::vector<FwObject> &WindowsHiddenWithFrame();
void ForgetWindowsHiddenWithFrame();

}  // namespace cv
