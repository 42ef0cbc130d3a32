// Shade and Set Shade (one handler: argument 0 Shade, 1 Set Shade).
#pragma once

namespace cv {

int RunShadeStatement(int set);
// Registers Shade and Set Shade with the dispatcher.
void InstallShadeStatement();

}  // namespace cv
