// The grid engine library: where it is loaded from, and the engine object of the process.
// The library is loaded by its full path in the program's folder only; a failed load or a
// library without its factory leaves the engine absent (nothing posted) and the next call
// tries again.
#include <dlfcn.h>

#include <string>

#include "grid_engine.h"
#include "platform/module_files/module_files.h"
#include "raster_images.h"

namespace cv {

namespace {

std::string g_folder;     // a folder set instead of the program's
std::string g_path;       // the last path answered
GridEngine g_engine;      // the engine of the process, while made

}  // namespace

void SetGridEngineFolder(const char *folder) { g_folder = folder ? folder : ""; }

const char *GridEngineLibraryPath() {
  std::string folder = g_folder;
  if (folder.empty()) {
    // Beside the program in bin/, whichever way the program links the core.
    const std::string program = ProgramFile();
    const std::size_t slash = program.rfind('/');
    folder = slash == std::string::npos ? std::string() : program.substr(0, slash);
  }
  if (folder.empty()) {
    g_path.clear();   // no folder known: no path, rather than a bare name
    return "";
  }
  if (folder.back() != '/') folder += '/';
  g_path = folder + kGridEngineLibraryName;
  return g_path.c_str();
}

GridEngine *GetGridEngine() {
  if (g_engine.ops) return &g_engine;
  const char *path = GridEngineLibraryPath();
  if (!path[0] || path[0] != '/') return nullptr;
  // Kept loaded until the process ends, as the engine object it made lives until then.
  void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  auto factory = reinterpret_cast<CreateGridEngine_Fn>(dlsym(module, "CreateGridEngine"));
  CvGridEngine *ops = factory ? factory() : nullptr;
  if (!ops || !ops->abiVersion || ops->abiVersion() != CV_GRID_ENGINE_ABI_VERSION) {
    dlclose(module);
    return nullptr;
  }
  g_engine.ops = ops;
  return &g_engine;
}

}  // namespace cv
