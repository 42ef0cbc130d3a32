// The raster engine as the binding holds it: the engine library's table of operations.
#pragma once

#include <string>

#include "platform/raster/raster_engine_abi.h"

namespace cv {

struct RasterEngine {
  const CvRasterEngine *ops = nullptr;
};

// The folder the engine libraries are loaded from (tests point it elsewhere); empty: the
// program's own folder.
void SetEngineLibraryFolder(const std::string &folder);
std::string EngineLibraryFolder();
// The full path the raster engine library is loaded from.
std::string RasterEngineLibraryPath();

// Forgets the engine made so far, so the next GetRasterEngine loads it again (tests).
void ForgetRasterEngine();
// Uses this table of operations as the engine until ForgetRasterEngine (tests).
void UseRasterEngineOperations(const CvRasterEngine *ops);

}  // namespace cv
