// Layers that serve loaded programs to others (the DDE server's program topics) learn of
// each program as its load completes; the end of a program is told by the program-gone hook
// of programs.h. Installed by those layers, chained.
#pragma once

#include "foundation/listener_list.h"

namespace cv {

// Told as each program's load completes; the listeners hear in the order they were added.
using ProgramLoadedHook = void (*)(void *program);
ListenerList<void *> &ProgramLoadedListeners();

}  // namespace cv
