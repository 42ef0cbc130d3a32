// Loading an engine library of ours from the program's folder, by its full path.
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "platform/module_files/module_files.h"
#include "rasters/raster_engine.h"
#include "rasters/raster_images.h"

namespace cv {

namespace {

std::string &Folder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetEngineLibraryFolder(const std::string &folder) { Folder() = folder; }

std::string EngineLibraryFolder() {
  std::string f = Folder();
  if (f.empty()) {
    // Beside the program in bin/, whichever way it links the core.
    const std::string p = ProgramFile();
    const std::size_t slash = p.rfind('/');
    f = slash == std::string::npos ? "." : p.substr(0, slash);
  }
  if (f.back() != '/') f += '/';
  return f;
}

bool LoadEngineLibrary(const char *libraryName, void **moduleOut) {
  if (moduleOut) *moduleOut = nullptr;
  if (!libraryName || !libraryName[0] || !moduleOut) return false;
  std::string name = libraryName;
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);   // never another folder
  if (name.find('.') == std::string::npos) name += ".so";
  const std::string path = EngineLibraryFolder() + name;
  // A full path only: a relative one would be found from the current folder.
  if (path.front() != '/') return false;
  if (access(path.c_str(), R_OK) != 0) return false;
  void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return false;
  *moduleOut = module;
  return true;
}

}  // namespace cv
