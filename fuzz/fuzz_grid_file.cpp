// Grid files read through the grid engine library: the input is written as a file and opened
// as a grid; its size, type, coordinate system (as clause text), cells, range, raster object,
// inflections and relief shading are asked for, shading is added (a GeoTIFF's keys copied),
// and the handler check is made, without a crash, a leak or reading outside what GDAL read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "harness_support.h"
#include "rasters/raster_images.h"

namespace {

void KeepGdalToTheFile() {
  // Formats that name other files or servers are not followed: an input must not make the
  // fuzzer read the machine's files or the network.
  ::setenv("GDAL_SKIP",
           "VRT WMS WMTS WCS DAAS EEDAI PLMOSAIC OGCAPI STACTA STACIT NGW MBTiles Rasterlite GPKG "
           "PostGISRaster SENTINEL2 SAFE ESRIC",
           1);
  ::setenv("GDAL_HTTP_PROXY", "127.0.0.1:9", 1);
  ::setenv("GDAL_HTTP_TIMEOUT", "1", 1);
  ::setenv("GDAL_PAM_ENABLED", "NO", 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  static const bool kept = (KeepGdalToTheFile(), true);
  (void)kept;
  if (size > (1u << 20)) return 0;
  const std::string path = cvfuzz::WriteInputFile("input.grd", data, size);
  cv::GridEngine *engine = cv::GetGridEngine();
  if (!engine) std::abort();   // the library is built beside every program
  cv::CvGridEngine *ops = engine->ops;
  cv::CvGridHandle h = nullptr;
  if (ops->openGrid(path.c_str(), nullptr, &h) && h) {
    cv::RasterImageState state{};
    state.grid = h;
    std::int32_t columns = 0, rows = 0, type = 0, present = 0;
    ops->getDimensions(h, &columns, &rows);
    ops->getGridType(h, &type);
    char clause[256];
    double bounds[4];
    cv::GetGridCoordSysClause(&state, clause, sizeof clause, bounds);
    for (std::int32_t r = 0; r < rows && r < 16; ++r)
      for (std::int32_t c = 0; c < columns && c < 16; ++c) {
        double v = 0;
        int none = 0;
        cv::ReadGridCell(&state, c, r, &v, &none);
      }
    double v = 0;
    int none = 0;
    cv::ReadGridCell(&state, columns - 1, rows - 1, &v, &none);
    if (static_cast<std::int64_t>(columns) * rows <= (1 << 20)) {
      double lo = 0, hi = 0;
      cv::GetGridValueRange(&state, &lo, &hi);
      cv::CvGridRaster *raster = nullptr;
      ops->getRasterHandle(h, &raster);
      unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE];
      ops->getInflections(h, block);
      // Classified values through the process's table of entry points.
      if (auto classValue = cv::BoundGridEntry<cv::GE_GetClassifiedValue_Fn>(
              cv::ProcessGridEngineHolder(), cv::kGridWord_GE_GetClassifiedValue)) {
        std::int32_t value = 0;
        std::uint8_t noValue = 0;
        classValue(h, 0, 0, &value, &noValue);
      }
    }
    ops->containHillshade(h, &present);
    if (columns > 0 && rows > 0 && static_cast<std::int64_t>(columns) * rows <= (1 << 16)) {
      // Shading added and written beside the input, a GeoTIFF's keys copied into it.
      cv::CvGridHandle shading = nullptr;
      if (ops->openToAddHillshade(path.c_str(), 0, &shading) && shading) {
        const std::vector<std::int16_t> shades(static_cast<std::size_t>(columns), 0);
        for (std::int32_t r = 0; r < rows; ++r) ops->setHillshadeRows(shading, r, 1, shades.data());
        ops->closeForHillshade(&shading);
      }
      std::remove((path + ".shade.tif").c_str());
    }
    cv::SetGridNullColor(&state, 0xFF00FF);
    ops->closeGrid(&h);
  }
  if (size < (1u << 16)) cv::IsGridOfOtherHandler(path.c_str());
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
