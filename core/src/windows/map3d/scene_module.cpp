// Loading the 3D scene module through the engines' one loader (a full path in the
// program's folder, never searched for).
#include "windows/map3d/scene_module.h"

#include <dlfcn.h>

#include "rasters/raster_images.h"

namespace cv {

namespace {
const Cv3dOps *g_ops = nullptr;
}  // namespace

const char *SceneModuleName() { return "cv3d.so"; }

const Cv3dOps *SceneOps() {
  if (g_ops) return g_ops;
  void *module = nullptr;
  if (!LoadEngineLibrary(SceneModuleName(), &module) || !module) return nullptr;
  auto get = reinterpret_cast<Cv3dGetOpsFn>(dlsym(module, "Cv3dGetOps"));
  const Cv3dOps *ops = get ? get() : nullptr;
  if (!ops || ops->version != CV3D_ABI_VERSION) {
    dlclose(module);
    return nullptr;
  }
  // Kept mapped: the module's OpenGL and X libraries keep state of their own.
  g_ops = ops;
  return g_ops;
}

}  // namespace cv
