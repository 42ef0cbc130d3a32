/*
 * Finds and splits the tests' data files, opens images through the binding, and draws them by
 * calling the engine's own operations table directly on the opened image state.
 */
#include "rasters_support.h"

#include <fstream>
#include <sstream>

#include "rasters/raster_engine.h"

namespace rastertest {

std::string DataPath(const std::string &name) { return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/" + name; }

std::vector<std::vector<std::string>> ReferenceLines(const std::string &name) {
  std::ifstream in(DataPath(name));
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    std::string word;
    while (words >> word) w.push_back(word);
    // Blank lines are dropped, so an index into the result is not a line number of the file.
    if (!w.empty()) out.push_back(w);
  }
  return out;
}

const CvRasterEngine *EngineOps() {
  cv::RasterEngine *e = cv::GetRasterEngine();
  return e ? e->ops : nullptr;
}

OpenImage::OpenImage(const std::string &path, int mode) { result = cv::OpenRasterImageEx(path.c_str(), mode, &record); }

OpenImage::~OpenImage() {
  // A failed open may leave no image, and then there is nothing to close.
  if (record.image) cv::CloseRasterImage(&record);
}

std::vector<std::uint32_t> Render(cv::RasterImageState *state, CvRasterRect source, int w, int h, int resampling,
                                  int *result) {
  // A recognisable fill, so pixels the draw did not touch stand out in the result.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, 0xDEADBEEFu);
  CvRasterDrawRequest r{};
  r.source = source;
  r.destination = {0, 0, w, h};
  r.pixels = pixels.data();
  r.stride = w;
  r.contrast = r.brightness = 50;
  r.alpha = 255;
  r.resampling = resampling;
  const int ok = EngineOps()->draw(state->image, &r);
  if (result) *result = ok;
  return pixels;
}

}  // namespace rastertest
