// The grid engine object of the process, made on first use from the grid engine library,
// which LoadEngineLibrary loads by its full path in the program's folder. A failed load or a
// library without its factory leaves the engine absent (nothing posted) and the next call
// tries again.
#include <dlfcn.h>

#include "rasters/grid_engine.h"
#include "rasters/raster_images.h"

namespace cv {

namespace {

GridEngine g_engine;      // the engine of the process, while made

}  // namespace

GridEngine *GetGridEngine() {
  if (g_engine.ops) return &g_engine;
  // Kept loaded until the process ends, as the engine object it made lives until then.
  void *module = nullptr;
  if (!LoadEngineLibrary(kGridEngineLibraryName, &module)) return nullptr;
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
