// The export options' antialiasing of a rendered image: a pixel on an edge (a channel
// differing from a neighbour across by more than the threshold) takes the mean of the
// mask-size square around it, read from the image as it was drawn; pixels away from
// edges stay as they are.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "output/window_export.h"

namespace cv {

namespace {

int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

bool OnEdge(const std::vector<std::uint32_t> &px, int w, int h, int x, int y, int threshold) {
  const std::uint32_t c = px[static_cast<std::size_t>(y) * w + x];
  static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto &step : kSteps) {
    const int nx = x + step[0], ny = y + step[1];
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
    const std::uint32_t n = px[static_cast<std::size_t>(ny) * w + nx];
    for (int shift : {0, 8, 16})
      if (std::abs(Channel(c, shift) - Channel(n, shift)) > threshold) return true;
  }
  return false;
}

}  // namespace

void AntialiasExportPixels(std::vector<std::uint32_t> *pixels, int width, int height,
                           int threshold, int maskSize) {
  if (!pixels || width <= 0 || height <= 0 || maskSize < 2) return;
  const std::vector<std::uint32_t> source = *pixels;
  threshold = std::clamp(threshold, 0, 255);
  const int before = (std::min(maskSize, 100) - 1) / 2, after = std::min(maskSize, 100) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!OnEdge(source, width, height, x, y, threshold)) continue;
      long sum[3] = {0, 0, 0};
      long count = 0;
      for (int yy = std::max(0, y - before); yy <= std::min(height - 1, y + after); ++yy) {
        for (int xx = std::max(0, x - before); xx <= std::min(width - 1, x + after); ++xx) {
          const std::uint32_t p = source[static_cast<std::size_t>(yy) * width + xx];
          sum[0] += Channel(p, 16);
          sum[1] += Channel(p, 8);
          sum[2] += Channel(p, 0);
          ++count;
        }
      }
      std::uint32_t &out = (*pixels)[static_cast<std::size_t>(y) * width + x];
      out = (out & 0xFF000000u) |
            static_cast<std::uint32_t>((sum[0] + count / 2) / count) << 16 |
            static_cast<std::uint32_t>((sum[1] + count / 2) / count) << 8 |
            static_cast<std::uint32_t>((sum[2] + count / 2) / count);
    }
  }
}

}  // namespace cv
