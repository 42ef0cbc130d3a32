// What the interpreter's files share among themselves.
#pragma once

#include "interpreter.h"

namespace cv {

const ProgramRuntimeHooks &GetProgramRuntimeHooks();
// The file time-out of Set File Timeout (handed to the file layer when it is linked).
void ApplyFileTimeout(std::int32_t seconds);

}  // namespace cv
