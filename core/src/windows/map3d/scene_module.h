// The 3D scene module (bin/cv3d.so) as the 3D windows reach it: loaded from the program's
// folder by its full path on first use and kept until the process ends.
#pragma once

#include "platform/vtk3d/scene3d_abi.h"

namespace cv {

// The module's operations; null when it cannot be loaded (nothing posted).
const Cv3dOps *SceneOps();
// The module's file name, for the message that says it is missing.
const char *SceneModuleName();

}  // namespace cv
