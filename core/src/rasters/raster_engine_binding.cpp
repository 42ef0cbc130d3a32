// The process's raster engine, made once on first use from its library, its cache sizes
// from the registry, and the helpers every raster caller shares.
#include <dlfcn.h>

#include <cstdlib>

#include "foundation/error_stack.h"
#include "dialogs/progress_meter.h"
#include "rasters/raster_engine.h"
#include "rasters/raster_images.h"
#include "foundation/system_services.h"

namespace cv {

namespace {

constexpr const char *kRasterLibrary = "cvraster";
constexpr std::int32_t kDefaultTotalCache = 1048576;
constexpr std::int32_t kDefaultImageCache = 307200;

RasterEngine g_raster;
bool g_rasterMade = false;

// The factory of an engine library; null when the library or its factory is missing.
void *Factory(const char *library, const char *name) {
  void *module = nullptr;
  if (!LoadEngineLibrary(library, &module)) return nullptr;
  void *factory = dlsym(module, name);
  if (!factory) dlclose(module);   // kept mapped only when it is used
  return factory;
}

}  // namespace

std::string RasterEngineLibraryPath() { return EngineLibraryFolder() + kRasterLibrary + ".so"; }

void ForgetRasterEngine() {
  g_raster.ops = nullptr;
  g_rasterMade = false;
}

void UseRasterEngineOperations(const CvRasterEngine *ops) {
  g_raster.ops = ops;
  g_rasterMade = ops != nullptr;
}

RasterEngine *GetRasterEngine() {
  if (g_rasterMade) return &g_raster;
  auto create = reinterpret_cast<CvCreateRasterEngine>(Factory(kRasterLibrary, CV_RASTER_ENGINE_FACTORY));
  const CvRasterEngine *ops = create ? create() : nullptr;
  if (!ops || !ops->version || ops->version() != CV_RASTER_ENGINE_VERSION) return nullptr;
  g_raster.ops = ops;
  g_rasterMade = true;
  setenv("ECW_CLOSE_ON_EXIT", "1", 1);
  return &g_raster;
}

void SetRasterCacheSizes() {
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, kDefaultTotalCache, "TotalCacheSize",
                      kRegReadNumber);
  const auto total = static_cast<std::int32_t>(ReadRegistryValue(nullptr, 0));
  PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, kDefaultImageCache, "ImageCacheSize",
                      kRegReadNumber);
  auto image = static_cast<std::int32_t>(ReadRegistryValue(nullptr, 0));
  if (image > total) image = total;
  RasterEngine *e = g_rasterMade ? &g_raster : nullptr;
  if (e && e->ops->setCacheSizes) e->ops->setCacheSizes(total, image);
}

int RasterDrawBreakCallback() { return PollUserBreak() > 0 ? 1 : 0; }

void PostSimpleError(int messageId) { PostError(4, static_cast<unsigned>(messageId), nullptr, nullptr); }

}  // namespace cv
