// The program's file and the core module's file (see module_files.h).
#include "platform/module_files/module_files.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <climits>

// The ELF header of the module this code is linked into (the library, or the program).
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((weak, visibility("hidden")));

namespace cv {

namespace {

// Whether this code was linked into the program itself: the program's headers, which the
// kernel hands every process, are then this module's own. (The loader's own account of the
// main program's file is the name it was started by, which may be a link or a bare name
// found on PATH: of no use for finding the folders beside it.)
bool CoreIsInTheProgram() {
  const ElfW(Ehdr) *own = &__ehdr_start;
  if (!own) return false;
  const auto programHeaders = ::getauxval(AT_PHDR);
  return programHeaders != 0 &&
         programHeaders == reinterpret_cast<unsigned long>(reinterpret_cast<const char *>(own) + own->e_phoff);
}

// The folder above the one holding the file: "/opt/cv/bin/zodavozi" gives "/opt/cv" (the
// program's path is already without links, "." or "..", so cutting names is enough).
std::string GrandParentOf(const std::string &file) {
  std::size_t slash = file.rfind('/');
  if (slash == std::string::npos || slash == 0) return std::string();
  slash = file.rfind('/', slash - 1);
  if (slash == std::string::npos) return std::string();
  return file.substr(0, slash);
}

std::string FindCoreModuleFile() {
  if (CoreIsInTheProgram()) {
    const std::string program = ProgramFile();
    if (program.empty() || program[0] != '/') return std::string();
    return GrandParentOf(program) + "/lib/" + kCoreLibraryName;
  }
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void *>(&CoreModuleFile), &info) && info.dli_fname) return info.dli_fname;
  return std::string();
}

}  // namespace

std::string ProgramFile() {
  char path[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<std::size_t>(n));
}

std::string CoreModuleFile() {
  // Asked a few times at start; the answer never changes during a run.
  static const std::string file = FindCoreModuleFile();
  return file;
}

}  // namespace cv
