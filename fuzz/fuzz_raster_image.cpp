// Raster image files: the input is opened as an image through the raster engine (linked
// into this program), its properties, a pixel and its georeference are read, and a small
// window of it is drawn by plain scaling, by cubic convolution and through a warp mesh,
// without reading outside the file or allocating for the size its header claims.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "platform/raster/raster_engine_abi.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "rasters/raster_engine.h"

extern "C" const CvRasterEngine *CreateRasterEngine(void);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  static const bool engine = [] {
    cv::UseRasterEngineOperations(CreateRasterEngine());
    return true;
  }();
  (void)engine;
  if (size > (1u << 20)) return 0;
  const std::string path = cvfuzz::WriteInputFile("input", data, size);
  cv::RasterTableRecord record;
  if (cv::OpenRasterImage(path.c_str(), &record)) {
    cv::RasterImageState *s = record.image;
    cv::RasterImageInfo info;
    cv::GetRasterImageInfo(s, &info);
    const cv::IntPoint at{s->width / 2, s->height / 2};
    std::uint32_t colour = 0;
    cv::GetRasterPixelColor(s, &at, &colour);
    cv::RasterGeoInfo *geo = nullptr;
    if (cv::GetRasterGeoInfo(s, &geo)) cv::FreeRasterGeoInfo(geo);
    const cv::IntRect source{0, 0, s->width, s->height}, device{0, 0, 32, 24};
    cv::DrawRasterImage(s, &source, 0, 0, &device, 0, 0, nullptr, nullptr, 0, 50, 50, 255);
    cv::SetRasterTransparency(s, 1, 0xFFFFFF);
    cv::DrawRasterImage(s, &source, 0, 0, &device, 1, 0xFFFFFF, nullptr, nullptr, 1, 70, 30, 128);
    cv::RasterWarpMesh mesh;
    mesh.displayBounds[2] = 32;
    mesh.displayBounds[3] = 24;
    mesh.columns = 2;
    mesh.rows = 1;
    mesh.resampling = 0;
    std::vector<double> v(4 * cv::RasterWarpMeshVertexCount(mesh));
    const std::size_t n = cv::RasterWarpMeshVertexCount(mesh);
    for (std::size_t k = 0; k < n; ++k) {
      const double x = 16.0 * (k % 3), y = 24.0 * (k / 3);
      v[2 * k] = x;
      v[2 * k + 1] = y;
      v[2 * (n + k)] = x * s->width / 32.0 + y * 0.1;
      v[2 * (n + k) + 1] = y * s->height / 24.0;
    }
    cv::DrawRasterImage(s, &source, 0, 0, &device, 0, 0, &mesh, v.data(), 0, 50, 50, 255);
    cv::CloseRasterImage(&record);
  }
  cvfuzz::EndInput();
  return 0;
}
