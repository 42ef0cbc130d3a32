// Layers that serve loaded programs to others (the DDE server's program topics) learn of
// each program as its load completes; the end of a program is told by the program-gone hook
// of programs.h. Installed by those layers, chained.
#pragma once

namespace cv {

using ProgramLoadedHook = void (*)(void *program);
void SetProgramLoadedHook(ProgramLoadedHook hook);
ProgramLoadedHook GetProgramLoadedHook();

}  // namespace cv
