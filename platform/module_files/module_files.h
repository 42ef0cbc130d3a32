// Where the program and its core live on disk. The core is built both as a shared library
// (libcvcore.so in lib/, which other programs link) and linked into the launcher itself
// (bin/zodavozi, which then loads no library of ours at start). The folder beside bin/
// holds what the core reads at start (the resource file, the support files); callers ask
// here instead of asking the loader, so that folder is the same however the core was linked.
#pragma once

#include <string>

namespace cv {

// The file of the running program, every symbolic link resolved (the system's own answer,
// not the name it was started by); "" when the system does not say.
std::string ProgramFile();

// The core module's file: the shared library's path as the loader opened it, or, when the
// core is linked into the program, the path that library has beside it
// (<program's folder>/../lib/libcvcore.so, without the ".."); "" when neither is known.
std::string CoreModuleFile();

// The file name the core library takes in lib/.
inline constexpr const char *kCoreLibraryName = "libcvcore.so";

}  // namespace cv
